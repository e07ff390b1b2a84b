#include "ui/lot/AliasMapping.h"

#include "platform/vcl/Design.h"

TfrmAliasMapping* frmAliasMapping = nullptr;

TfrmAliasMapping::TfrmAliasMapping(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmAliasMapping").Caption("Alias Mapping"));
}
