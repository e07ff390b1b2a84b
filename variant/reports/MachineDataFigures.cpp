// Not in the variant program, whose machine data is variant/reports/MachineData.cpp.
