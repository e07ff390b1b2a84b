#pragma once
#include "lifespan/CounterLifeSpan.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>

// The 62 lifespan counters in catalogue order (position 1 to 62: test probes 1-8, sorter chutes
// 1-4, other counters 1-50): each counter's kind and number, its default label, the counter page
// that shows it and the names of its controls. The lifespan window builds its rows from this
// table, and every part of the feature finds a counter through it.
struct structLifeSpanDetail {
    int Position = 0;  // 1 to 62
    TLifespanKind Kind = TLifespanKind::TestProbe;
    int Number = 0;  // within the kind
    AnsiString DefaultName;
    std::int16_t Page = 0;  // (position - 1) div 24
    AnsiString PanelName;
    AnsiString InnerPanelName;
    AnsiString CheckBoxName;  // also the counter's key in the limit-reach list
    AnsiString CounterEditName;
    AnsiString ActualCounterEditName;
    // The limit pages: the label's caption before any stored label, its name and the edit's.
    AnsiString LimitCaption;
    AnsiString LimitLabelName;
    AnsiString LimitEditName;
};

constexpr int LifespanCounterCount = 62;

// The catalogue, built once.
const std::array<structLifeSpanDetail, LifespanCounterCount>& LifespanCatalogue();

// Name kinds of the lookups: which control name a name is matched against.
enum : std::int16_t {
    NameKindCheckBox = 1,
    NameKindCounterEdit = 2,
    NameKindActualCounterEdit = 3
};

// The first entry whose name of that kind is `name` (compared exactly); null when none.
const structLifeSpanDetail* FindLifespanEntry(const AnsiString& name, std::int16_t nameKind);
