/*
 * Gives shell windows and data modules their names and defines the global pointers that
 * FormList.def lists, all starting as nullptr.
 */
#include "app/FormShells.h"

TShellForm::TShellForm(vcl::TComponent* owner, const char* name) : vcl::TForm(owner)
{
    setName(name);
}

TShellDataModule::TShellDataModule(vcl::TComponent* owner, const char* name)
    : vcl::TComponent(owner)
{
    setName(name);
}

TfrmFlash::TfrmFlash(vcl::TComponent* owner)
    : TShellForm(owner, "frmFlash"), ProgressBar1(new vcl::TProgressBar(this))
{
    ProgressBar1->setName("ProgressBar1");
    ProgressBar1->setParent(this);
    ProgressBar1->setMin(0);
    ProgressBar1->setMax(100);
}

// Written by hand because the SPLASH row below expands to nothing.
TfrmFlash* frmFlash = nullptr;

#define MAIN(T, pointer)
#define SPLASH(T, pointer)
// One definition for each FORM row, matching the header's extern; BUILT rows define none here.
#define FORM(T, pointer) T* pointer = nullptr;
#define BUILT(T, pointer)
#define BUILT_MODULE(T, pointer)
#define DATA_MODULE(T, pointer) T* pointer = nullptr;
#include "app/FormList.def"
#undef MAIN
#undef SPLASH
#undef FORM
#undef BUILT
#undef DATA_MODULE
#undef BUILT_MODULE
