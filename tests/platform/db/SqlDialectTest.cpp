#include "platform/db/DbTypes.h"
#include "platform/db/SqlDialect.h"

#include <gtest/gtest.h>

using namespace db;
using namespace db::detail;

TEST(SqlDialect, TranslationCases)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* in;
        const char* out;
        V tables;
    } cases[] = {
        {"DELETE FROM 'ReelInfo'", "DELETE FROM \"ReelInfo\"", {"ReelInfo"}},
        {"SELECT ChipType FROM 'Chip_Type.DB'",
         "SELECT ChipType FROM \"Chip_Type\"",
         {"Chip_Type"}},
        {"SELECT * FROM Chip_Type.DB", "SELECT * FROM \"Chip_Type\"", {"Chip_Type"}},
        {"SELECT * FROM \"Sub_Type.DB\" S, \"ReelInfo.db\" R WHERE S.ReelType = R.ReelType",
         "SELECT * FROM \"Sub_Type\" S, \"ReelInfo\" R WHERE S.ReelType = R.ReelType",
         {"Sub_Type", "ReelInfo"}},
        {"SELECT \"Sub_Type.DB\".ChipType FROM \"Sub_Type.DB\"",
         "SELECT \"Sub_Type\".ChipType FROM \"Sub_Type\"",
         {"Sub_Type"}},
        {"SELECT * FROM 'Sub_Type' JOIN 'ReelInfo.DB' ON x = y",
         "SELECT * FROM \"Sub_Type\" JOIN \"ReelInfo\" ON x = y",
         {"Sub_Type", "ReelInfo"}},
        {"INSERT INTO 'ErrorLog.DB' (A) VALUES (:A)",
         "INSERT INTO \"ErrorLog\" (A) VALUES (:A)",
         {"ErrorLog"}},
        {"UPDATE ErrorLog SET A = 1", "UPDATE ErrorLog SET A = 1", {"ErrorLog"}},
        {"SELECT a FROM T WHERE b IN (SELECT c FROM 'U.DB')",
         "SELECT a FROM T WHERE b IN (SELECT c FROM \"U\")",
         {"T", "U"}},
        {"AND Ignored = FALSE ", "AND Ignored = 0 ", {}},
        {"WHERE IsNewDay = True AND x = false", "WHERE IsNewDay = 1 AND x = 0", {}},
        {"WHERE ReportDate > '05-Mar-2024 10:30:00 AM' AND ReportDate < '05-Mar-2024 12:00:00 PM'",
         "WHERE ReportDate > 45356.4375 AND ReportDate < 45356.5",
         {}},
        {"WHERE ReportDate >= '01-Jan-1900 12:00:00 AM'", "WHERE ReportDate >= 2.0", {}},
        {"WHERE d BETWEEN '05-mar-2024' AND '06-MAR-2024 06:00 PM'",
         "WHERE d BETWEEN 45356.0 AND 45357.75",
         {}},
        {"WHERE LotNo = 'LOT-1'", "WHERE LotNo = 'LOT-1'", {}},
        {"SELECT '05-Mar-2024' AS d", "SELECT '05-Mar-2024' AS d", {}},
        {"SUM(UPH) / 5 AVG_UPH", "SUM(UPH) * 1.0 / 5 AVG_UPH", {}},
        // Two glued divisions must not become a comment that hides the rest.
        {"a //\x01:x[--", "a * 1.0 / * 1.0 /\x01:x[--", {}},
        {"SELECT a //b, :P FROM T", "SELECT a * 1.0 / * 1.0 /b, :P FROM T", {"T"}},
        {"SELECT 'FROM ''ReelInfo''', '/' FROM T -- FROM 'x'",
         "SELECT 'FROM ''ReelInfo''', '/' FROM T -- FROM 'x'",
         {"T"}},
        {"SELECT SUBSTR(a, 1) FROM T", "SELECT SUBSTR(a, 1) FROM T", {"T"}},
        {"UPDATE ErrorLog SET EndTime = :EndTime, ErrorState = 2, Duration = (EndTime - StartTime) "
         "WHERE ErrorState = 1",
         "UPDATE ErrorLog SET EndTime = :EndTime, ErrorState = 2, Duration = ((:EndTime) - "
         "StartTime) WHERE ErrorState = 1",
         {"ErrorLog"}},
        {"UPDATE T SET a = b + 1, b = a * 2, c = f(a), d = T.a",
         "UPDATE T SET a = b + 1, b = (b + 1) * 2, c = f((b + 1)), d = T.a",
         {"T"}},
    };
    for (const Case& c : cases) {
        TranslatedSql t = TranslateSql(c.in);
        EXPECT_EQ(t.text, c.out) << c.in;
        EXPECT_EQ(t.tables, c.tables) << c.in;
    }
}

// The column a date literal is compared with decides: a text column keeps the text.
TEST(SqlDialect, DateLiteralsFollowTheTypeOfTheColumnTheyMeet)
{
    auto types = [](const AnsiString& table,
                    const AnsiString& column) -> std::optional<TFieldType> {
        if (table == "Lot" && column == "LotNo") return ftString;
        if (table == "Lot" && column == "StartTime") return ftDateTime;
        if (table == "Shift" && column == "LotNo") return ftDate;
        return std::nullopt;
    };
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT * FROM Lot WHERE LotNo = '05-Mar-2024'",
         "SELECT * FROM Lot WHERE LotNo = '05-Mar-2024'"},
        {"SELECT * FROM Lot WHERE '05-Mar-2024' <> LotNo",
         "SELECT * FROM Lot WHERE '05-Mar-2024' <> LotNo"},
        {"SELECT * FROM Lot L WHERE L.LotNo = '05-Mar-2024'",
         "SELECT * FROM Lot L WHERE L.LotNo = '05-Mar-2024'"},
        {"SELECT * FROM 'Lot.DB' WHERE \"Lot.DB\".LotNo = '05-Mar-2024'",
         "SELECT * FROM \"Lot\" WHERE \"Lot\".LotNo = '05-Mar-2024'"},
        {"SELECT * FROM Lot WHERE LotNo NOT BETWEEN '05-Mar-2024' AND '06-Mar-2024'",
         "SELECT * FROM Lot WHERE LotNo NOT BETWEEN '05-Mar-2024' AND '06-Mar-2024'"},
        {"UPDATE Lot SET x = 1 WHERE LotNo = '05-Mar-2024'",
         "UPDATE Lot SET x = 1 WHERE LotNo = '05-Mar-2024'"},
        {"SELECT * FROM Lot WHERE StartTime > '05-Mar-2024'",
         "SELECT * FROM Lot WHERE StartTime > 45356.0"},
        {"SELECT * FROM Lot WHERE StartTime BETWEEN '05-Mar-2024' AND '06-Mar-2024'",
         "SELECT * FROM Lot WHERE StartTime BETWEEN 45356.0 AND 45357.0"},
        // The first table holding an unqualified column decides; a qualifier picks its table.
        {"SELECT * FROM Shift, Lot WHERE LotNo = '05-Mar-2024'",
         "SELECT * FROM Shift, Lot WHERE LotNo = 45356.0"},
        {"SELECT * FROM Shift S, Lot L WHERE L.LotNo = '05-Mar-2024'",
         "SELECT * FROM Shift S, Lot L WHERE L.LotNo = '05-Mar-2024'"},
        // No known column: a date, as before.
        {"SELECT * FROM Lot WHERE Other = '05-Mar-2024'",
         "SELECT * FROM Lot WHERE Other = 45356.0"},
        {"SELECT * FROM Lot WHERE MAX(LotNo) = '05-Mar-2024'",
         "SELECT * FROM Lot WHERE MAX(LotNo) = 45356.0"},
        {"SELECT * FROM Lot WHERE :p = '05-Mar-2024'", "SELECT * FROM Lot WHERE :p = 45356.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateSql(c.in, types).text, c.out) << c.in;
    }
}

TEST(SqlDialect, AmbiguousColumnsBelongToTheFirstTable)
{
    auto both = [](const AnsiString& table, const AnsiString& col) {
        return col == "ErrorNo" || (table == "Sub_Type" && col == "ReelType") ||
               (table == "ReelInfo" && col == "ReelType");
    };
    struct Case {
        const char* in;
        const char* column;
        const char* out;
    } cases[] = {
        {"SELECT ErrorNo, Error.Category FROM ErrorLog, Error WHERE ErrorLog.ErrorNo = "
         "Error.ErrorNo "
         "GROUP BY ErrorNo, Error.Category",
         "ErrorNo",
         "SELECT ErrorLog.ErrorNo, Error.Category FROM ErrorLog, Error WHERE ErrorLog.ErrorNo = "
         "Error.ErrorNo GROUP BY ErrorLog.ErrorNo, Error.Category"},
        {"SELECT ReelType FROM \"Sub_Type\" S, \"ReelInfo\" R WHERE S.ReelType = R.ReelType ORDER "
         "BY ReelType",
         "ReelType",
         "SELECT S.ReelType FROM \"Sub_Type\" S, \"ReelInfo\" R WHERE S.ReelType = R.ReelType "
         "ORDER BY S.ReelType"},
        {"SELECT x AS ErrorNo FROM Error, ErrorLog", "ErrorNo",
         "SELECT x AS ErrorNo FROM Error, ErrorLog"},
    };
    for (const Case& c : cases) {
        std::string sql = c.in;
        QualifyAmbiguousColumn(sql, c.column, both);
        EXPECT_EQ(sql, c.out) << c.in;
    }
    std::string sql = "SELECT Nope FROM A, B";
    EXPECT_FALSE(QualifyAmbiguousColumn(sql, "Nope", [](auto&, auto&) { return false; }));
}

TEST(SqlDialect, ParametersByName)
{
    const char* sql =
        "INSERT INTO ErrorLog (A, B) VALUES (:ErrorNo, :StartTime) -- :Comment\n"
        "WHERE x = ':NotAParam' AND y = :errorno";
    EXPECT_EQ(ParameterNames(sql), (std::vector<AnsiString>{"ErrorNo", "StartTime"}));
    EXPECT_EQ(ParameterText(sql),
              "INSERT INTO ErrorLog (A, B) VALUES (?, ?) -- :Comment\n"
              "WHERE x = ':NotAParam' AND y = ?");
}

TEST(SqlDialect, GluedDivisionsKeepTheParametersAfterThem)
{
    TranslatedSql t = TranslateSql("SELECT a //b, :P FROM T WHERE x = :Q");
    EXPECT_EQ(ParameterNames(t.text), (std::vector<AnsiString>{"P", "Q"}));
}

// A replaced literal or name never runs into its neighbour and changes what either reads as.
TEST(SqlDialect, ReplacementsKeepTheirNeighboursApart)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"WHERE :Lot'05-Mar-2024' = 1", "WHERE :Lot 45356.0 = 1"},
        {"WHERE x = '05-Mar-2024'AND y = 1", "WHERE x = 45356.0 AND y = 1"},
        {"WHERE x = 'a' AND d >'05-Mar-2024'y", "WHERE x = 'a' AND d >45356.0 y"},
        {"SELECT * FROM 'A.DB'\"B\"", "SELECT * FROM \"A\" \"B\""},
        {"WHERE T.a:'05-Mar-2024' = 1", "WHERE T.a: 45356.0 = 1"},  // no parameter :45356
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateSql(c.in).text, c.out) << c.in;
    }
    TranslatedSql t = TranslateSql("UPDATE T SET End = :End'05-Mar-2024'= 1, D = (End - S)");
    EXPECT_EQ(ParameterNames(t.text), (std::vector<AnsiString>{"End"}));
}

// Each SET item naming the one before doubles the statement: refused long before the memory is.
TEST(SqlDialect, ASetListThatDoublesWithEveryItemIsRefused)
{
    std::string sql = "UPDATE T SET a = x + x";
    for (int i = 0; i < 60; ++i) sql += ", a = a + a";
    EXPECT_THROW(TranslateSql(sql), db::EDatabaseError);
    // A list of the size the system writes still translates.
    EXPECT_EQ(TranslateSql("UPDATE T SET a = x + x, a = a + a, a = a + a").text,
              "UPDATE T SET a = x + x, a = (x + x) + (x + x), a = ((x + x) + (x + x)) + "
              "((x + x) + (x + x))");
}
