// quindle-cli: connects through the library, runs one of its operations and prints the result
// code and the three texts, so an engineer at the machine can check a database link by hand.
// The password comes from the environment (QUINDLE_PASSWORD), never from the command line, which
// other users of the machine can read.
#include "dbaccess/Quindle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Args = std::vector<const char*>;

// The count check in main is what lets each run index its arguments without a bounds test, so
// fields must equal the number of entries run reads. It counts the table too: insert-binslip has
// 10, the table in a[0] and nine record values in a[1] to a[9].
struct Command {
    int fields;  // arguments after the command name
    const char* usage;
    std::function<int(const Args&)> run;
    bool recipe = false;  // success is 0, not 200
};

// Text after the digits is ignored and a text with no number gives 0: "12x" gives 12, "x" gives 0.
// A minus sign is read, so HARDBIN "-1" reaches the library as the value stored as NULL.
int ToInt(const char* s) { return static_cast<int>(std::strtol(s, nullptr, 10)); }

const std::map<std::string, Command>& Commands()
{
    // Built on the first call and never changed afterwards, so the iterator main holds stays
    // valid. The map's order makes the usage text list the commands alphabetically.
    static const std::map<std::string, Command> commands = {
        {"connect", {0, "", [](const Args&) { return 200; }}},
        {"recipe",
         {5, "PREFIX FLAG DEVICE MACHINE TABLE",
          [](const Args& a) {
              // The header has to be written first because the retrieval only appends. When that
              // fails, 2 is returned, the retrieval's own code for a statement not executed, and
              // no query is sent.
              if (!WriteTextHeaderRecord(a[0])) return 2;
              return RetrieveDeviceData(static_cast<unsigned char>(ToInt(a[1])), a[2], a[3], a[4]);
          },
          true}},
        {"select-lot",
         {2, "TABLE LOTNO",
          [](const Args& a) { return SelectDuplicateLotNoFromBinSlipInfo(a[0], a[1]); }}},
        {"delete-id",
         {2, "TABLE ID",
          [](const Args& a) {
              return DeleteDuplicateLotNoDataFromBinSlipInfo(a[0], ToInt(a[1]));
          }}},
        {"insert-binslip",
         {10,
          "TABLE LOTNO MACHINEID GROUPINGNO REJECTUNITS BASEPART TIMECREATED HARDBIN QUANTITY "
          "BAGNO",
          [](const Args& a) {
              // Values are matched to the record by position, so the order here must follow the
              // struct. The pointers are those of argv, which outlive the call.
              const BinSlipDllRecord r{a[1], a[2],        a[3],        a[4], a[5],
                                       a[6], ToInt(a[7]), ToInt(a[8]), a[9]};
              return InsertBinSlipDataIntoBinSlipInfo(a[0], &r);
          }}},
        {"workorder",
         {2, "TABLE LOTNO",
          [](const Args& a) { return RetrieveLotDataFromWorkOrder(a[0], a[1]); }}},
        {"salesorder",
         {2, "TABLE SALESORDERNO",
          [](const Args& a) { return RetrieveDominantPartFromSalesOrder(a[0], a[1]); }}},
        {"pps",
         {2, "TABLE PPSNO",
          [](const Args& a) { return RetrieveDominantPartFromProductionPlanning(a[0], a[1]); }}},
        {"waferticket",
         {2, "TABLE LOTNO",
          [](const Args& a) { return RetrieveFGPartNoFromWaferTicket(a[0], a[1]); }}},
        {"icpackage",
         {2, "TABLE DOMINANTPARTNO",
          [](const Args& a) { return RetrieveFullGroupingFromICPackage(a[0], a[1]); }}},
        {"userinfo",
         {2, "TABLE EMPID",
          [](const Args& a) { return RetrieveUserDataFromUserInfo(a[0], a[1]); }}},
        {"insert-grouping",
         {11,
          "TABLE DOMINANTPARTNO BASEPART GROUPING FULLGROUPING CDT CREATEEMPNAME CREATEEMPNO UDT "
          "LASTUPDATEEMPNAME LASTUPDATEEMPID",
          [](const Args& a) {
              const FullGroupingDllRecord r{a[1], a[2], a[3], a[4], a[5],
                                            a[6], a[7], a[8], a[9], a[10]};
              return InsertFullGroupingDataIntoICPackage(a[0], &r);
          }}},
        {"insert-detape",
         {16,
          "TABLE RUNID LOTNO PARTNO BASEPART GROUPING DATECODE TOTALREELQTY DETAPELOTNO DETAPEQTY "
          "DETAPEGROUPING CDT OPERATORNAME LINE MACHINENAME CATEGORY",
          [](const Args& a) {
              // Only a[7] and a[9] are numbers. Two swapped text values would still compile and
              // land in each other's columns.
              const DetapeLotInfoDllRecord r{a[1],  a[2],        a[3],  a[4],        a[5],
                                             a[6],  ToInt(a[7]), a[8],  ToInt(a[9]), a[10],
                                             a[11], a[12],       a[13], a[14],       a[15]};
              return InsertLotInfoDataIntoDetapeLotInfo(a[0], &r);
          }}},
        {"insert-detape-detail",
         {8, "TABLE DETAPELOTNO LOTINFO_RUNID REELSN LOTNO LABELDATA SCANTIME CATEGORY",
          [](const Args& a) {
              const DetapeLotInfoDetailDllRecord r{a[1], a[2], a[3], a[4], a[5], a[6], a[7]};
              return InsertLotInfoDetailDataIntoDetapeLotInfoDetails(a[0], &r);
          }}},
    };
    return commands;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: QUINDLE_PASSWORD=... quindle-cli DRIVER SERVER USER DATABASE COMMAND "
                 "[ARGUMENTS...]\ncommands:\n");
    for (const auto& [name, command] : Commands()) {
        std::fprintf(stderr, "  %s %s\n", name.c_str(), command.usage);
    }
    return 2;
}

void PrintTexts()
{
    // Must run before Disconnect, which may change the texts the getters return.
    std::printf("Status: %s\nSQL: %s\nOutput:\n%s", GetStatusMessage(), GetSQLString(),
                GetOutputString());
}

}  // namespace

int main(int argc, char** argv)
{
    // Six entries are the program name, four connection arguments and the command, so select-lot
    // with its two arguments needs an argc of 8.
    if (argc < 6) return Usage();
    const auto found = Commands().find(argv[5]);
    // Checked before connecting, so a mistyped command opens no connection.
    if (found == Commands().end() || argc - 6 != found->second.fields) return Usage();
    // An unset variable gives a null pointer, which the library does not accept; an empty password
    // is passed instead.
    const char* password = std::getenv("QUINDLE_PASSWORD");
    const int connected =
        ConnectToDatabase(argv[1], argv[2], argv[3], password ? password : "", argv[4]);
    std::printf("ConnectToDatabase: %d\n", connected);
    if (connected != 0) {
        PrintTexts();
        Disconnect();
        return 1;
    }
    const int result = found->second.run(Args(argv + 6, argv + argc));
    std::printf("%s: %d\n", argv[5], result);
    PrintTexts();
    Disconnect();
    // Exit status is 0 for success, 1 for a failed connection or operation and 2 for wrong usage.
    // A query that finds no row (103) therefore exits with 1.
    const int done = found->second.recipe ? 0 : 200;
    return result == done ? 0 : 1;
}
