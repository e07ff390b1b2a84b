#pragma once
#include "platform/vcl/Forms.h"

#include <span>

// The process frame both programs share: one instance per machine, only beside a running soft
// PLC, the settings store's state told, the program's own start run, an escaped exception shown,
// and at the end the forms freed and the settings store written.
namespace programstart {

// The application's title, the same in both programs.
inline constexpr const char* kTitle = "KAVRON for TS Version 5";

// One creation of the start: the class made and the global pointer it lands in.
struct Creation {
    const char* className;
    const char* pointerName;
    void (*create)();
    vcl::TComponent* (*made)();
};

template <class T, T*& pointer>
Creation Form(const char* className, const char* pointerName)
{
    return {className, pointerName, [] { vcl::Application->CreateForm(pointer); },
            []() -> vcl::TComponent* { return pointer; }};
}

// Data modules hold no window: they are components the application owns.
template <class T, T*& pointer>
Creation DataModule(const char* className, const char* pointerName)
{
    return {className, pointerName, [] { pointer = new T(vcl::Application); },
            []() -> vcl::TComponent* { return pointer; }};
}

// Makes each in order, tracing it and writing a form's table under the test hooks; the test
// hooks' failing creation raises instead.
void CreateForms(std::span<const Creation> creations);

// main's body: run makes the forms and ends in RunMessageLoop. Returns 0 on every path.
int Main(int argc, char** argv, void (*run)());

// Runs the message loop until the application ends, with the run-time limit and the operator
// hook of the test-hook program.
void RunMessageLoop();

}  // namespace programstart
