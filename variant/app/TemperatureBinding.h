#pragma once

// Gives the temperature log, before the forms are made, the settings object (the logged-in flag
// and the tape stations' activation).
void BindTemperatureLog();

// Gives the hourly statistics the main window's status bar (panel 1). Until the variant's main
// window holds the machine data, the window keeps its own hourly table.
void BindHourlyStats();

// The main window's start-up step for the controllers: with the link activated, opens its port,
// and says so in a box when it cannot.
void OpenTemperatureControllers();
