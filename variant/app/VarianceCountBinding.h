#pragma once
#include <memory>

class IVarianceCountPeers;
struct TVisionLinks;

// The input/output count window's peers in the variant program, set before the forms are made:
// the main window's machine type, login, PLC link and counter model (held there while the tester
// window is a shell), the worker cycle's reject-class display and the vision window's vision PC
// link.
void BindVarianceCount();
std::unique_ptr<IVarianceCountPeers> MakeVariantVarianceCountPeers();
bool IsVariantVarianceCountPeers(const IVarianceCountPeers& peers);
// The vision PC link's questions to the count window: a top vision's bin-assignment field and the
// highlight of a reject count.
void BindVarianceCountVisionHooks(TVisionLinks& links);
