/*
 * Fills five hooks of the cycle's host, each with its own copy of one lookup that asks flexiBin
 * again at every call, so the object may appear or go after binding. An empty flexiBin counts as
 * no object.
 */
#include "sequence/FlexiBinHost.h"

#include "model/FlexiBin.h"

#include <cstdint>
#include <utility>

void BindFlexiBinHost(TMainThreadHost& host, std::function<CFlexiBin*()> flexiBin)
{
    auto get = [f = std::move(flexiBin)]() -> CFlexiBin* { return f ? f() : nullptr; };
    host.BinFullReachThreshold = [get] {
        const CFlexiBin* f = get();
        // A setting of -1 becomes 4294967295, which no bin counter reaches in practice.
        return f ? uint32_t(f->BinFullReachThreshold) : 0u;
    };
    host.GetSendBinFullReachCommand = [get](int bin) {
        const CFlexiBin* f = get();
        return f && f->GetSendBinFullReachCommand(bin);
    };
    host.SetSendBinFullReachCommand = [get](int bin) {
        if (CFlexiBin* f = get()) f->SetSendBinFullReachCommand(bin, true);
    };
    host.HasFreeLocationBinDualDrawer = [get] {
        const CFlexiBin* f = get();
        return f && f->HasFreeLocationBinDualDrawer();
    };
    host.LocationBinPgmBin = [get](int bin) {
        const CFlexiBin* f = get();
        return f ? f->GetLocationBinPgmBin(bin) : 0;
    };
}
