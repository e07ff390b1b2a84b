#include "ui/lot/AliasMapping.h"

TfrmAliasMapping* frmAliasMapping = nullptr;

TfrmAliasMapping::TfrmAliasMapping(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmAliasMapping");
    setCaption("Alias Mapping");
}
