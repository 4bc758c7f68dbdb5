/*
 * Checks how sensor values travel from raw bytes to fan speeds and die temperatures: the decoding
 * of single values, the readers on top of a key table, the opening and dropping of a connection,
 * and a key table built from hwmon files. FakeKeyTable plays the controller in the earlier tests;
 * the later ones write a small folder tree and read it through HwmonKeyTable. The readers reach
 * their table through an SMCClient, which opens it with a factory and owns it, except where a test
 * hands a table straight to FanReader::readFans. Rescans are timed by a FakeClock, so a minute
 * passes without waiting.
 */
#include <gtest/gtest.h>

#include <bit>
#include <map>

#include "MachineSensors/Sampling/FanReader.h"
#include "MachineSensors/Sampling/Linux/HwmonKeyTable.h"
#include "MachineSensors/Sampling/TemperatureReader.h"
#include "Platform/Base/FakeClock.h"
#include "tests/MachineSensors/Sampling/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// Floats are laid out lowest byte first, unlike the integer types below, which put the highest
// byte first: 1.5f is 0x3FC00000 and becomes {0x00, 0x00, 0xC0, 0x3F}.
SMCValue flt(float value) {
  const auto raw = std::bit_cast<std::uint32_t>(value);
  return {"flt ", {std::uint8_t(raw), std::uint8_t(raw >> 8), std::uint8_t(raw >> 16), std::uint8_t(raw >> 24)}};
}

// A key table in memory; counts the reads of each key.
class FakeKeyTable final : public SMCKeyTable {
 public:
  // Order matters: keyName() counts along this list, and of two entries with the same name read()
  // returns the first.
  std::vector<std::pair<std::string, SMCReadResult>> keys;
  std::map<std::string, int> reads;
  bool failed = false;

  SMCReadResult read(const std::string& key) override {
    ++reads[key];
    if (key == "#KEY") {
      // The count goes into the last of four big-endian bytes, so it is right for up to 255 keys.
      // "#KEY" itself is not part of the count.
      const auto n = static_cast<std::uint8_t>(keys.size());
      return SMCValue{"ui32", {0, 0, 0, n}};
    }
    for (const auto& [name, result] : keys) {
      if (name == key) return result;
    }
    // An absent key is a different answer from SMCFailed: without "FNum" a machine counts as
    // fanless, while a failed "FNum" makes the fans unknown.
    return SMCNoSuchKey{};
  }
  // Set by a test from outside; it does not change what read() returns, so a use can succeed and
  // still leave the connection marked as broken.
  bool transportFailed() const override { return failed; }
  std::optional<std::string> keyName(std::uint32_t index) override {
    if (index >= keys.size()) return std::nullopt;
    return keys[index].first;
  }
};

TEST(SMCValueTest, DecodesByDataType) {
  // Two of the sixteen bits are a fraction: 0x1F40 is 8000, and 8000 / 4 is 2000.
  EXPECT_EQ((SMCValue{"fpe2", {0x1F, 0x40}}.number()), 2000);
  EXPECT_EQ((SMCValue{"ui16", {0x01, 0x02}}.number()), 258);
  EXPECT_EQ((SMCValue{"ui32", {0, 0, 1, 0}}.number()), 256);
  EXPECT_EQ((SMCValue{"ui8 ", {7}}.number()), 7);
  EXPECT_EQ(flt(1.5f).number(), 1.5);
  EXPECT_FALSE(flt(std::numeric_limits<float>::quiet_NaN()).number());
  // Two bytes are too few for a ui32, and a type the decoder does not handle gives no number
  // either, whatever its bytes.
  EXPECT_FALSE((SMCValue{"ui32", {0, 1}}.number()));
  EXPECT_FALSE((SMCValue{"sp78", {0, 1}}.number()));
  EXPECT_EQ(fourCharCode("FNum"), 0x464E756Du);
  // Three bytes, two of them outside ASCII, make no code. In the other direction 0x1F is a control
  // character, so that code has no text.
  EXPECT_FALSE(fourCharCode("F\xC3\xA9"));
  EXPECT_EQ(fourCharText(0x464E756D), "FNum");
  EXPECT_FALSE(fourCharText(0x464E751F));
}

TEST(FanReaderTest, ReadsEveryFanOrNone) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, SMCReadResult>> keys;
    std::optional<std::vector<FanReading>> expected;
  };
  // An empty list means there are no fans, nullopt that they could not be read. A missing limit
  // costs just that limit, but a missing speed for fan 1 discards fan 0's good reading too. A
  // count of 11 is refused outright.
  const std::vector<Case> cases{
      {"fanless", {}, std::vector<FanReading>{}},
      {"zero fans", {{"FNum", SMCValue{"ui8 ", {0}}}}, std::vector<FanReading>{}},
      {"too many", {{"FNum", SMCValue{"ui8 ", {11}}}}, std::nullopt},
      {"failed count", {{"FNum", SMCFailed{}}}, std::nullopt},
      {"missing maximum",
       {{"FNum", SMCValue{"ui8 ", {2}}}, {"F0Ac", flt(1200)}, {"F0Mn", flt(1000)}, {"F0Mx", flt(5000)},
        {"F1Ac", flt(1300)}},
       std::vector<FanReading>{{0, 1200, 1000, 5000}, {1, 1300, std::nullopt, std::nullopt}}},
      {"missing speed", {{"FNum", SMCValue{"ui8 ", {2}}}, {"F0Ac", flt(1200)}}, std::nullopt},
  };
  for (const Case& c : cases) {
    FakeKeyTable table;
    table.keys = c.keys;
    EXPECT_EQ(FanReader::readFans(table), c.expected) << c.name;
  }
}

TEST(SMCClientTest, DropsAFailedConnectionAfterItsUse) {
  int opened = 0;
  // Points into the table the client owns, so it is valid until the client drops that table; the
  // factory sets it anew at each opening.
  FakeKeyTable* current = nullptr;
  auto client = std::make_shared<SMCClient>([&] {
    ++opened;
    auto table = std::make_unique<FakeKeyTable>();
    current = table.get();
    return table;
  });
  EXPECT_EQ(client->use(0, [](SMCKeyTable&) { return 1; }), 1);
  current->failed = true;
  // The use that finds the connection broken still runs on it; the drop comes afterwards, and the
  // next use calls the factory a second time.
  client->use(0, [](SMCKeyTable&) { return 1; });
  EXPECT_FALSE(client->isConnected());
  client->use(0, [](SMCKeyTable&) { return 1; });
  EXPECT_EQ(opened, 2);
  SMCClient none([] { return nullptr; });
  // With no table to hand over, the caller's fallback comes back in place of the function's
  // result.
  EXPECT_EQ(none.use(-1, [](SMCKeyTable&) { return 1; }), -1);
}

// Without a controller it is looked for again only at every third attempt here; once found it
// is kept, and a connection dropped after a failure is opened again at once.
TEST(SMCClientTest, LooksForAMissingControllerOnlyEveryFewAttempts) {
  int tries = 0;
  bool present = false;
  FakeKeyTable* current = nullptr;
  SMCClient client(SMCClient::retryingEvery(3, [&]() -> std::unique_ptr<SMCKeyTable> {
    ++tries;
    if (!present) return nullptr;
    auto table = std::make_unique<FakeKeyTable>();
    current = table.get();
    return table;
  }));
  auto read = [&] { return client.use(0, [](SMCKeyTable&) { return 1; }); };
  for (int attempt = 1; attempt <= 7; ++attempt) EXPECT_EQ(read(), 0) << attempt;
  EXPECT_EQ(tries, 3);  // attempts 1, 4 and 7
  // Attempts 8 and 9 still fall between two looks, so the controller stays unseen although it is
  // there now.
  present = true;
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(read(), 1);  // the tenth attempt looks again and finds it
  EXPECT_EQ(read(), 1);
  EXPECT_EQ(tries, 4);
  current->failed = true;
  // Runs on the failed connection and makes the client drop it; its result does not matter here.
  read();
  EXPECT_EQ(read(), 1);  // opened again at the next attempt
  EXPECT_EQ(tries, 5);
}

TEST(TemperatureReaderTest, ReadsHotKeysBetweenFullReads) {
  FakeClock clock;
  auto smc = std::make_shared<SMCClient>([]() -> std::unique_ptr<SMCKeyTable> {
    auto table = std::make_unique<FakeKeyTable>();
    // TaXX has a number but is not a die key, and Tg02 looks like its neighbours but is a ui8, so
    // neither ends up among the die keys.
    table->keys = {{"TCMz", flt(60)}, {"Tg00", flt(50)}, {"Tg01", flt(55)}, {"TaXX", flt(30)},
                   {"Tg02", SMCValue{"ui8 ", {1}}}};
    return table;
  });
  SMCDieKeys dieKeys(smc, DieKeyMap::otherChips(), clock);
  const auto raw = dieKeys.read({DieKeySelection::All{}});
  EXPECT_EQ(dieKeys.keys(), (std::vector<std::string>{"TCMz", "Tg00", "Tg01"}));
  EXPECT_TRUE(dieKeys.isTableCached());
  EXPECT_EQ(raw.size(), 3u);

  std::vector<std::string> selections;
  TemperatureReader reader({}, [&](const DieKeySelection& s) {
    // Notes which kind of read the reader asks for before passing it on, so the rhythm of full and
    // partial reads can be compared below.
    selections.push_back(std::holds_alternative<DieKeySelection::All>(s.what) ? "all"
                         : std::holds_alternative<DieKeySelection::Only>(s.what) ? "only" : "rest");
    return dieKeys.read(s);
  }, DieKeyMap::otherChips());
  for (int i = 0; i < 12; ++i) {
    const auto stats = reader.read();
    ASSERT_TRUE(stats);
    // 60 °C is 140 °F. For the GPU the hotter of 50 and 55 °C counts, which is 131 °F.
    EXPECT_DOUBLE_EQ(*stats->cpuDieF, 140);
    EXPECT_DOUBLE_EQ(*stats->gpuDieF, 131);
  }
  // Reads 1 and 11 are full and the nine between them ask for chosen keys; the fake clock stands
  // still throughout.
  EXPECT_EQ(selections, (std::vector<std::string>{"all", "only", "only", "only", "only", "only",
                                                  "only", "only", "only", "only", "all", "only"}));
}

TEST(TemperatureReaderTest, DropsImplausibleDieReadingsAndSortsHubSensors) {
  // 14 and 160 °C fall outside the plausible range while 15 °C is still inside it, giving 59 °F.
  // "Other" has a plausible value but is no die key.
  const auto readings = DieKeyMap::otherChips().dieReadings(
      {{"TCMz", 14}, {"Tg00", 160}, {"Tg01", 15}, {"Other", 50}});
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0].fahrenheit, 59);
  // Addresses are compared, so each call has to return the same shared map. Beginning with "M5" is
  // not enough: "M5X" gets the general one.
  EXPECT_EQ(&DieKeyMap::forChip("M5 Pro"), &DieKeyMap::m5Chips());
  EXPECT_EQ(&DieKeyMap::forChip("M5X"), &DieKeyMap::otherChips());
  // The two "nvme 2" entries become one with the higher value, 35 °C or 95 °F. Numbers in names
  // sort as numbers, so 2 comes before 10, and "PMU tcal" is left out.
  const auto sensors = hubSensors({{"nvme 10", 40}, {"nvme 2", 30}, {"nvme 2", 35}, {"PMU tcal", 40}});
  ASSERT_EQ(sensors.size(), 2u);
  EXPECT_EQ(sensors[0].name, "nvme 2");
  EXPECT_DOUBLE_EQ(sensors[0].temperatureF, 95);
  EXPECT_EQ(sensors[1].name, "nvme 10");
}

TEST(HwmonKeyTableTest, PresentsMonitorsAsControllerKeys) {
  FixtureTree tree;
  // Temperatures in these files are in thousandths of a degree Celsius: 66500 is 66.5 °C.
  tree.write({{"sys/class/hwmon/hwmon0/name", "coretemp\n"},
              {"sys/class/hwmon/hwmon0/temp1_label", "Package id 0\n"},
              {"sys/class/hwmon/hwmon0/temp1_input", "61000\n"},
              {"sys/class/hwmon/hwmon0/temp2_label", "Core 0\n"},
              {"sys/class/hwmon/hwmon0/temp2_input", "70000\n"},
              {"sys/class/hwmon/hwmon1/name", "amdgpu\n"},
              {"sys/class/hwmon/hwmon1/temp1_label", "edge\n"},
              {"sys/class/hwmon/hwmon1/temp1_input", "48000\n"},
              {"sys/class/hwmon/hwmon1/temp2_label", "junction\n"},
              {"sys/class/hwmon/hwmon1/temp2_input", "52000\n"},
              {"sys/class/hwmon/hwmon1/fan1_input", "1500\n"},
              {"sys/class/hwmon/hwmon1/fan1_max", "3300\n"},
              {"sys/class/hwmon/hwmon2/name", "k10temp\n"},
              {"sys/class/hwmon/hwmon2/temp1_label", "Tctl\n"},
              {"sys/class/hwmon/hwmon2/temp1_input", "66500\n"}});
  auto smc = std::make_shared<SMCClient>([root = tree.root()] { return HwmonKeyTable::open(root); });
  auto reader = TemperatureReader::make(true, smc, "Intel Core i7", tree.root());
  const auto stats = reader->read();
  ASSERT_TRUE(stats);
  EXPECT_DOUBLE_EQ(*stats->cpuDieF, 66.5 * 9 / 5 + 32);  // the hotter package sensor
  // Junction at 52 °C wins over edge at 48 °C.
  EXPECT_DOUBLE_EQ(*stats->gpuDieF, 52 * 9.0 / 5 + 32);
  // Package and GPU sensors already feed the die temperatures, so the list keeps just the single
  // core.
  ASSERT_EQ(stats->sensors.size(), 1u);
  EXPECT_EQ(stats->sensors[0].name, "coretemp Core 0");
  EXPECT_EQ(FanReader(smc).read(),
            (std::optional<std::vector<FanReading>>{{{0, 1500, std::nullopt, 3300}}}));

  FixtureTree fanless;
  fanless.write({{"sys/class/hwmon/hwmon0/name", "acpitz\n"}, {"sys/class/hwmon/hwmon0/temp1_input", "30000\n"}});
  auto noFans = std::make_shared<SMCClient>([root = fanless.root()] { return HwmonKeyTable::open(root); });
  EXPECT_FALSE(FanReader(noFans).read());  // fans that are not exposed stay unknown
  EXPECT_FALSE(TemperatureReader::make(false, noFans, "", fanless.root())->read());

  FixtureTree empty;
  empty.folder("sys");
  EXPECT_EQ(HwmonKeyTable::open(empty.root()), nullptr);
}

// The speeds the fan reader gives for one "it8688" monitor's fan inputs, in order; an empty
// text puts a folder in that input's place, which no read gets through.
std::optional<std::vector<double>> fanSpeedsOf(const std::vector<std::string>& inputs) {
  FixtureTree tree;
  tree.write("sys/class/hwmon/hwmon0/name", "it8688\n");
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    // The files count from 1, the vector from 0.
    const std::string input = "sys/class/hwmon/hwmon0/fan" + std::to_string(n + 1) + "_input";
    if (inputs[n].empty()) {
      tree.folder(input);
    } else {
      tree.write(input, inputs[n] + "\n");
    }
  }
  auto smc = std::make_shared<SMCClient>([root = tree.root()] { return HwmonKeyTable::open(root); });
  const auto fans = FanReader(smc).read();
  if (!fans) return std::nullopt;
  std::vector<double> speeds;
  for (const FanReading& fan : *fans) speeds.push_back(fan.rpm);
  return speeds;
}

TEST(HwmonKeyTableTest, ShowsTheFansThatGiveASpeed) {
  // A speed of 0 is a real reading and stays. The limit of ten applies after unusable inputs are
  // dropped: of twelve inputs the first goes, eleven remain, and 1100 is cut.
  const struct {
    const char* name;
    std::vector<std::string> inputs;
    std::optional<std::vector<double>> speeds;
  } cases[] = {
      {"every fan reads", {"1200", "0", "900"}, std::vector<double>{1200, 0, 900}},
      {"one fan unreadable", {"1200", "", "900"}, std::vector<double>{1200, 900}},
      {"the chip's no-reading value", {"1200", "65535", "900"}, std::vector<double>{1200, 900}},
      {"no fan gives a speed", {"", "65535"}, std::nullopt},
      {"the first ten that give a speed",
       {"65535", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000", "1100"},
       std::vector<double>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
  };
  for (const auto& c : cases) EXPECT_EQ(fanSpeedsOf(c.inputs), c.speeds) << c.name;
}

TEST(HwmonKeyTableTest, PicksUpMonitorsThatAppearLateOrAreRenumbered) {
  using std::chrono::seconds;
  FakeClock clock;
  FixtureTree tree;
  tree.write({{"sys/class/hwmon/hwmon0/name", "acpitz\n"}, {"sys/class/hwmon/hwmon0/temp1_input", "30000\n"}});
  // Tree and clock are captured by reference and must outlive the client, which may call this
  // again later.
  auto smc = std::make_shared<SMCClient>([&] { return HwmonKeyTable::open(tree.root(), clock); });
  // Both readers share one client and so one table: a rescan brought on by either is seen by the
  // other.
  const auto temperatures = TemperatureReader::make(false, smc, "", tree.root(), clock);
  FanReader fans(smc);
  const auto cpuF = [&] { return temperatures->read().value_or(TemperatureStats{}).cpuDieF; };
  const auto firstFan = [&]() -> std::optional<double> {
    const auto list = fans.read();
    if (!list || list->empty()) return std::nullopt;
    return list->front().rpm;
  };
  EXPECT_EQ(cpuF(), std::nullopt);
  EXPECT_EQ(firstFan(), std::nullopt);

  // A driver loaded after launch is seen at the next listing of the monitors, a minute on.
  tree.write({{"sys/class/hwmon/hwmon1/name", "coretemp\n"},
              {"sys/class/hwmon/hwmon1/temp1_label", "Package id 0\n"},
              {"sys/class/hwmon/hwmon1/temp1_input", "66000\n"},
              {"sys/class/hwmon/hwmon1/fan1_input", "1800\n"}});
  // One second short of the rescan the old listing still holds, so the new fan stays invisible.
  clock.advance(HwmonKeyTable::rescanEvery - seconds(1));
  EXPECT_EQ(firstFan(), std::nullopt);
  clock.advance(seconds(1));
  EXPECT_DOUBLE_EQ(cpuF().value_or(0), 66 * 9.0 / 5 + 32);
  EXPECT_EQ(firstFan(), 1800);

  // Reloaded under a new number: the failed reads bring the next listing closer.
  std::filesystem::rename(tree.root() / "sys/class/hwmon/hwmon1", tree.root() / "sys/class/hwmon/hwmon11");
  // This read has to happen before the clock moves: its failure is what shortens the wait for the
  // next listing.
  EXPECT_EQ(firstFan(), std::nullopt);
  clock.advance(HwmonKeyTable::rescanAfterFailedRead);
  EXPECT_DOUBLE_EQ(cpuF().value_or(0), 66 * 9.0 / 5 + 32);
  EXPECT_EQ(firstFan(), 1800);
}

}  // namespace
}  // namespace vorbel
