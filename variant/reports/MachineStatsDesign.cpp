// Not in the variant program: its statistics window builds its one page in
// variant/reports/MachineStats.cpp.
