#pragma once
#include <functional>

class TGlobalVariable;

// What the variant's audit trail reaches of its main window, bound by the program's start
// (app/RestBinding.cpp): the settings object and the main window's closing flag (set by its
// close once its settings are saved, cleared by its show).
struct TSystemLogWiring {
    std::function<const TGlobalVariable*()> Settings;
    std::function<bool()> MainWindowClosing;
};
TSystemLogWiring& SystemLogWiring();
