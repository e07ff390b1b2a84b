#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <memory>
#include <optional>

class IVarianceCountPeers;
struct TVisionLinks;

// The input/output count window's peers in the variant program, set before the forms are made:
// the main window's machine type, login and PLC link, the tester window's counter model, the
// worker cycle's reject-class display and the vision window's vision PC link.
void BindVarianceCount();
std::unique_ptr<IVarianceCountPeers> MakeVariantVarianceCountPeers();
bool IsVariantVarianceCountPeers(const IVarianceCountPeers& peers);
// The vision PC link's questions to the count window: a top vision's bin-assignment field and the
// highlight of a reject count.
void BindVarianceCountVisionHooks(TVisionLinks& links);
// The SECS/GEM host's insertion counts (variables 148 and 149): the count window's insertion
// edits while its input/output count is on; none otherwise (the host is then told "0").
std::optional<std::array<AnsiString, 2>> VarianceCountInsertionTexts();
