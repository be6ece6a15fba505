#include "TestSupport.h"
#include "db/ArchiveScan.h"
#include "db/ArchiveTables.h"
#include "db/PgDatabase.h"
#include "db/PgTestServer.h"

#include <gtest/gtest.h>

using namespace kest;

namespace {

/// The same operations on the file and on the server must give the same rows.
class ArchiveEnginesTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        KEST_ENGINE_CONNECTION(GetParam(), server);
        UseArchiveServer(server);
        std::string error;
        db = OpenArchiveDatabase(dir.path(), true, &error);
        ASSERT_TRUE(db) << error;
    }
    void TearDown() override { UseArchiveServer(""); }

    static DateTime at(int y, int m, int d, int h = 0) { return *encodeDateTime(y, m, d, h); }

    test::TempDir dir;
    std::string server;
    std::unique_ptr<ArchiveDatabase> db;
};

TEST_P(ArchiveEnginesTest, ControllerRowsKeepTheirValuesAndNames)
{
    ASSERT_TRUE(EnsureControllerRows(*db, 0x1A2F).ok());
    ASSERT_TRUE(EnsureControllerRows(*db, 0x0412).ok());
    const std::string name = "Котельная 'Заря'; DROP TABLE meranb; -- \"№1\"";
    ASSERT_TRUE(UpdateControllerName(*db, 0x1A2F, name).ok());
    ASSERT_TRUE(UpdateControllerSettlement(*db, 0x1A2F, 9, 25, 1, 0).ok());
    ASSERT_TRUE(EnsureControllerRows(*db, 0x1A2F).ok()) << "an existing controller is left as it is";

    const auto row = SelectController(*db, 0x1A2F);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sname, name);
    EXPECT_EQ(row->rhour, 9);
    EXPECT_EQ(row->rday, 25);
    EXPECT_EQ(row->avans, 1);
    EXPECT_EQ(SelectIntervalMinutes(*db, 0x1A2F), 5);
    EXPECT_EQ(SelectIntervalMinutes(*db, 7), 5);
    EXPECT_FALSE(SelectController(*db, 7));

    std::vector<ControllerRow> all;
    ASSERT_TRUE(SelectAllControllers(*db, all).ok());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].scode, 0x0412) << "ascending codes";
}

TEST_P(ArchiveEnginesTest, BatchesFollowTheirLinksDuplicateRule)
{
    const auto key = ArchiveKey(0x1A2F, ArchiveKind::Hourly, 3);
    const DateTime t0 = at(2024, 3, 1);
    ASSERT_TRUE(WriteArchiveRow(*db, ArchiveKind::Hourly, {t0 + kOneHour, key, 7.25}).ok());

    std::vector<ArchiveValue> batch;
    for (int h = 3; h >= 0; --h)
        batch.push_back({t0 + h * kOneHour, 0.1 * h + 1e-12});
    std::sort(batch.begin(), batch.end(), [](auto& a, auto& b) { return a.time < b.time; });
    ASSERT_TRUE(db->storeArchiveValues(ArchiveKind::Hourly, key, batch, DuplicateRule::KeepExisting).ok());

    std::vector<ArchiveRow> rows;
    ASSERT_TRUE(SelectArchiveRange(*db, ArchiveKind::Hourly, key, t0, t0 + 3 * kOneHour, rows).ok());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_DOUBLE_EQ(rows[1].svalue, 7.25) << "the request link keeps a stored row";
    EXPECT_EQ(rows[3].svalue, 0.1 * 3 + 1e-12) << "a value comes back exactly as it was stored";
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i].sdate, t0 + static_cast<double>(i) * kOneHour, 1e-6) << "ascending sdate";

    batch.push_back({t0 + 3 * kOneHour, 9.5}); // the same hour twice: the last one counts
    ASSERT_TRUE(db->storeArchiveValues(ArchiveKind::Hourly, key, batch, DuplicateRule::Overwrite).ok());
    ASSERT_TRUE(SelectArchiveRange(*db, ArchiveKind::Hourly, key, t0, t0 + 3 * kOneHour, rows).ok());
    EXPECT_DOUBLE_EQ(rows[1].svalue, 0.1 + 1e-12) << "the page link overwrites";
    EXPECT_DOUBLE_EQ(rows[3].svalue, 9.5);

    EXPECT_EQ(AppendArchiveRow(*db, ArchiveKind::Hourly, {t0, key, 1}).code, DbStatus::KeyViolation);
    std::optional<double> value;
    ASSERT_TRUE(SelectArchiveValue(*db, ArchiveKind::Hourly, key, t0 + 2 * kOneHour, value).ok());
    EXPECT_DOUBLE_EQ(value.value_or(-1), 0.2 + 1e-12);
    ASSERT_TRUE(SelectArchiveValue(*db, ArchiveKind::Hourly, key, t0 + 9 * kOneHour, value).ok());
    EXPECT_FALSE(value);
}

TEST_P(ArchiveEnginesTest, DeletesScansAndTransactions)
{
    const auto key = ArchiveKey(0x1A2F, ArchiveKind::Interval, 0);
    const DateTime t0 = at(2024, 2, 29, 23);
    std::vector<ArchiveValue> batch;
    for (int i = 0; i < 24; ++i)
        batch.push_back({t0 + i * 5.0 / 1440, double(i)});
    ASSERT_TRUE(db->storeArchiveValues(ArchiveKind::Interval, key, batch, DuplicateRule::Overwrite).ok());
    ASSERT_TRUE(DeleteIntervalRowsBetween(*db, key, batch[2].time, batch[4].time).ok());
    ASSERT_TRUE(DeleteIntervalRowsFrom(*db, key, batch[20].time).ok());
    ASSERT_TRUE(DeleteArchiveRowsBefore(*db, ArchiveKind::Interval, key, batch[1].time).ok());

    std::vector<std::int64_t> seconds;
    ASSERT_TRUE(SelectArchiveSeconds(*db, ArchiveKind::Interval, key, t0, t0 + 1, seconds).ok());
    ASSERT_EQ(seconds.size(), 17u); // 1, 4..19
    EXPECT_EQ(seconds[1] - seconds[0], 3 * 300);
    EXPECT_EQ(seconds[0], *tableTimeSeconds(toSqlText(batch[1].time)));

    ASSERT_TRUE(WriteArchiveRow(*db, ArchiveKind::Interval, {t0, ArchiveKey(0x0001, ArchiveKind::Interval, 2), 1})
                    .ok());
    std::vector<std::int64_t> keys;
    ASSERT_TRUE(SelectArchiveKeys(*db, ArchiveKind::Interval, 0, key, keys).ok());
    EXPECT_EQ(keys, (std::vector<std::int64_t>{ArchiveKey(0x0001, ArchiveKind::Interval, 2), key}));

    {
        Transaction tx(*db);
        ASSERT_TRUE(tx.begin().ok());
        ASSERT_TRUE(DeleteIntervalRowsFrom(*db, key, 0).ok());
    } // not committed: the rows stay
    ASSERT_TRUE(SelectArchiveSeconds(*db, ArchiveKind::Interval, key, t0, t0 + 1, seconds).ok());
    EXPECT_EQ(seconds.size(), 17u);

    // Inside a record's transaction, deletes and stores of several archives reach
    // the table in the order they were asked for, and reads see them.
    const auto other = ArchiveKey(0x1A2F, ArchiveKind::Interval, 1);
    {
        Transaction tx(*db);
        ASSERT_TRUE(tx.begin().ok());
        ASSERT_TRUE(DeleteArchiveRowsBefore(*db, ArchiveKind::Interval, key, batch[10].time).ok());
        ASSERT_TRUE(db->storeArchiveValues(ArchiveKind::Interval, other, batch, DuplicateRule::KeepExisting).ok());
        ASSERT_TRUE(DeleteArchiveRowsBefore(*db, ArchiveKind::Interval, other, batch[20].time).ok());
        ASSERT_TRUE(db->storeArchiveValues(ArchiveKind::Interval, key, {batch[0]}, DuplicateRule::Overwrite).ok());
        ASSERT_TRUE(SelectArchiveSeconds(*db, ArchiveKind::Interval, other, t0, t0 + 1, seconds).ok());
        EXPECT_EQ(seconds.size(), 4u) << "the rows stored before the delete are gone";
        ASSERT_TRUE(tx.commit().ok());
    }
    ASSERT_TRUE(SelectArchiveSeconds(*db, ArchiveKind::Interval, key, t0, t0 + 1, seconds).ok());
    EXPECT_EQ(seconds.size(), 11u); // batch[0] and 10..19
}

TEST_P(ArchiveEnginesTest, NewRowsKeepTheirExactTimesAndValues)
{
    // Rows that conflict with nothing go in by the bulk path; they must come back as
    // the per-row path would leave them, on either side of the server's own epoch.
    const auto key = ArchiveKey(0x0412, ArchiveKind::Daily, 1);
    const std::vector<ArchiveValue> batch = {
        {at(1899, 12, 30), -2.5},
        {at(1999, 12, 31, 23) + 59 * kOneMinute + 59.4 * kOneSecond, 0.1},
        {at(2000, 1, 1), -1.0e-300},
        {at(2026, 3, 15, 10) + 0.6 * kOneSecond, 1.0e300},
        {at(9999, 12, 31, 23), 123456789.123456789},
    };
    ASSERT_TRUE(db->storeArchiveValues(ArchiveKind::Daily, key, batch, DuplicateRule::Overwrite).ok());

    std::vector<ArchiveRow> rows;
    ASSERT_TRUE(SelectArchiveRange(*db, ArchiveKind::Daily, key, at(1899, 12, 30), at(9999, 12, 31, 23), rows).ok());
    ASSERT_EQ(rows.size(), batch.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(toSqlText(rows[i].sdate), toSqlText(batch[i].time)) << "row " << i;
        EXPECT_EQ(rows[i].svalue, batch[i].value) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ArchiveEnginesTest, ::testing::Values("file", "server"),
                         [](const auto& info) { return std::string(info.param); });

class ServerConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KEST_TEST_SERVER(server);
    }
    test::PgTestServer* server = nullptr;
};

TEST_F(ServerConnectionTest, APasswordOrAServerWithoutTlsIsRefusedWithItsReason)
{
    std::string error;
    EXPECT_FALSE(PgDatabase::open(server->connection("postgres") + " password=secret", &error));
    EXPECT_NE(error.find("password"), std::string::npos) << error;
    EXPECT_NE(error.find(".pgpass"), std::string::npos) << error;
    EXPECT_FALSE(PgDatabase::open("postgresql://kest:secret@localhost/kest", &error));
    EXPECT_NE(error.find("password"), std::string::npos) << error;
    EXPECT_EQ(ReadServerConnection("postgresql://kest:secret@db.example/arch").shown,
              "server db.example, database arch, user kest");

    const std::string tcp = "host=127.0.0.1 port=" + std::to_string(server->port()) + " dbname=postgres user=kest";
    EXPECT_FALSE(PgDatabase::open(tcp + " sslmode=require", &error));
    EXPECT_NE(error.find("SSL"), std::string::npos) << error;
    EXPECT_FALSE(PgDatabase::open("host=" + server->socketDir().string() + " port=1 dbname=x", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ServerConnectionTest, AReadingRoleReadsButCannotStore)
{
    const std::string conn = server->freshDatabase();
    const std::string dbname = conn.substr(conn.find("dbname=") + 7, conn.find(" user") - conn.find("dbname=") - 7);
    std::string error;
    auto owner = PgDatabase::open(conn, &error);
    ASSERT_TRUE(owner) << error;
    ASSERT_TRUE(owner->createMissingTables().ok());
    ASSERT_TRUE(EnsureControllerRows(*owner, 0x1A2F).ok());
    EXPECT_TRUE(owner->mayWrite());
    (void)server->run(dbname, "CREATE ROLE reader LOGIN");
    ASSERT_EQ(server->run(dbname, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"), "");

    auto reader = PgDatabase::open(server->connection(dbname, "reader"), &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_FALSE(reader->mayWrite());
    EXPECT_TRUE(reader->createMissingTables().ok()) << "every table is there: nothing to create";
    EXPECT_TRUE(SelectController(*reader, 0x1A2F));
    const DbStatus stored = reader->storeArchiveValues(ArchiveKind::Daily, 1, {{45000, 1}}, DuplicateRule::Overwrite);
    EXPECT_FALSE(stored.ok());
    EXPECT_NE(stored.message.find("permission denied"), std::string::npos) << stored.message;
}

} // namespace
