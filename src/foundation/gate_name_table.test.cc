#include "foundation/gate_name_table.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/gate_record.h"

namespace taviron {

namespace {

struct CatalogueRow {
  int32_t id;
  std::string name;
  std::string label;
};

// The committed gate index (src/circuit/gate_index.txt, which
// GateIndexTest.IndexIsCurrent keeps equal to what the tables generate).
std::string IndexPath() {
  const std::string source = __FILE__;
  return source.substr(0, source.rfind('/') + 1) + "../circuit/gate_index.txt";
}

// The whole catalogue in its fixed order, as the index lists it: a line
// "gate <id> <name> <label>: ..." an entry, "-" for an empty name or label.
std::vector<CatalogueRow> IndexedCatalogue() {
  std::ifstream file(IndexPath());
  EXPECT_TRUE(file) << IndexPath() << " is missing";
  std::vector<CatalogueRow> rows;
  const auto undash = [](const std::string& text) { return text == "-" ? "" : text; };
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("gate ", 0) != 0) continue;
    std::istringstream fields(line.substr(0, line.find(": ")));
    std::string word, name, label;
    CatalogueRow row{};
    fields >> word >> row.id >> name >> label;
    row.name = undash(name);
    row.label = undash(label);
    rows.push_back(row);
  }
  return rows;
}

// Rows as lines of text, so that a difference shows as a line diff.
std::string Listing(const std::vector<CatalogueRow>& rows) {
  std::ostringstream out;
  for (const CatalogueRow& row : rows) {
    out << row.id << " \"" << row.name << "\" \"" << row.label << "\"\n";
  }
  return out.str();
}

TEST(GateNameTableTest, HoldsTheWholeCatalogueInOrder) {
  std::vector<CatalogueRow> table;
  for (const GateDescriptor& entry : kGateCatalogue) {
    table.push_back({GateNumber(entry.id), std::string(entry.name), std::string(entry.label)});
  }
  EXPECT_EQ(Listing(table), Listing(IndexedCatalogue()))
      << "the catalogue is not the one the committed gate index lists; after a meant change, "
      << "rewrite the index (circuit_tests with TAVIRON_WRITE_GATE_INDEX=1)";
}

TEST(GateNameTableTest, EveryIdOccursOnce) {
  const size_t last = static_cast<size_t>(GateNumber(kLastGateId));
  std::vector<int> seen(last + 1, 0);
  for (const GateDescriptor& entry : kGateCatalogue) {
    ASSERT_GE(GateNumber(entry.id), 1);
    ASSERT_LE(GateNumber(entry.id), GateNumber(kLastGateId));
    ++seen[static_cast<size_t>(GateNumber(entry.id))];
  }
  for (size_t id = 1; id <= last; ++id) EXPECT_EQ(seen[id], 1) << id;
}

TEST(GateNameTableTest, FindsTheEntryOfEveryIdAndNoneOutsideTheCatalogue) {
  for (const GateDescriptor& entry : kGateCatalogue) {
    EXPECT_EQ(FindGateDescriptor(entry.id), &entry) << GateNumber(entry.id);
  }
  for (int32_t id : {0, -1, GateNumber(kLastGateId) + 1, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(FindGateDescriptor(static_cast<GateId>(id)), nullptr) << id;
  }
}

// A gate of a fixed shape names its qubits and parameters; a word is spelled
// as OpenQASM names are, and an entry without a name has none.
TEST(GateNameTableTest, ShapesAndWordsAreConsistent) {
  for (const GateDescriptor& entry : kGateCatalogue) {
    SCOPED_TRACE(std::to_string(GateNumber(entry.id)));
    EXPECT_LE(entry.qubits, 3u);
    EXPECT_LE(entry.parameters, 4u);
    if (entry.qubits == 0) {
      EXPECT_EQ(entry.parameters, 0u);
    }
    for (char c : entry.qasm_word) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
    if (entry.name.empty()) {
      EXPECT_TRUE(entry.qasm_word.empty());
    }
  }
}

TEST(GateNameTableTest, RecordLookupsAnswerTheCatalogueForEveryNonCompositeId) {
  for (const CatalogueRow& row : IndexedCatalogue()) {
    if (row.id == 53) continue;  // composites answer their own label
    GateRecord record;
    record.gate_type = static_cast<GateId>(row.id);
    record.label = "ignored label";
    EXPECT_EQ(record.GetName(), row.name) << "id " << row.id;
    EXPECT_EQ(record.GetLabel(), row.label) << "id " << row.id;
  }
}

TEST(GateNameTableTest, UnknownIdsGetEmptyTexts) {
  for (int32_t id : {0, -1, -53, GateNumber(kLastGateId) + 1, 100, INT32_MAX, INT32_MIN}) {
    GateRecord record;
    record.gate_type = static_cast<GateId>(id);
    record.label = "ccx";
    EXPECT_EQ(record.GetName(), "") << "id " << id;
    EXPECT_EQ(record.GetLabel(), "") << "id " << id;
  }
}

}  // namespace

}  // namespace taviron
