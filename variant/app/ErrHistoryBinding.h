#pragma once

// Before the forms are made: what the error history reaches of the main window.
void BindErrHistory();
