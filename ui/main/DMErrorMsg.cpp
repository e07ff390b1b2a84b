#include "ui/main/DMErrorMsg.h"

TclsDMErrorMsg* clsDMErrorMsg = nullptr;

TclsDMErrorMsg::TclsDMErrorMsg(vcl::TComponent* owner) : vcl::TComponent(owner)
{
    setName("clsDMErrorMsg");
}
