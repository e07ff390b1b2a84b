#pragma once

class TfrmStartLot;

// The program's parts of the end lot, looked up at each call (a form that is gone answers no).
void BindEndLotLinks(TfrmStartLot& form);
