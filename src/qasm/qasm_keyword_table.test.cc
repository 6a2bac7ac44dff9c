/*
 * Checks the QASM keyword table against itself and against the gate catalogue, the extension gates
 * and the qelib name list. Each test walks one of these tables and, for every entry, looks the
 * word up through FindKeywordKind and FindStatementWord, then compares the gate, name or arity it
 * yields with another table. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "circuit/append_gate.h"
#include "foundation/gate_name_table.h"
#include "foundation/testing/gate_id_printer.h"
#include "qasm/qasm_extension_gates.h"
#include "qasm/qasm_keyword_table.h"
#include "qasm/qasm_token.h"
#include "qasm/qelib_gate_names.h"

namespace taviron {

namespace {

using Kind = QasmTokenKind;

// Pins the whole table, order included, so any added, removed or moved entry fails here. That
// covers the words stored after z: the two exponent letters, the three spellings of pi, and the
// functions.
TEST(QasmKeywordTableTest, HoldsItsWordsInStoredOrder) {
  std::vector<std::pair<std::string, Kind>> stored;
  for (const QasmKeyword& entry : QasmKeywordTable) stored.emplace_back(entry.keyword, entry.kind);
  const std::vector<std::pair<std::string, Kind>> expected = {
      {"barrier", Kind::KW_BARRIER}, {"c3sqrtx", Kind::KW_C3SQRTX}, {"c3x", Kind::KW_C3X},
      {"c4x", Kind::KW_C4X}, {"ccx", Kind::KW_CCX}, {"ch", Kind::KW_CH}, {"cp", Kind::KW_CP},
      {"crx", Kind::KW_CRX}, {"cry", Kind::KW_CRY}, {"crz", Kind::KW_CRZ},
      {"cswap", Kind::KW_CSWAP}, {"csx", Kind::KW_CSX}, {"cu", Kind::KW_CU},
      {"cu1", Kind::KW_CU1}, {"cu3", Kind::KW_CU3}, {"cx", Kind::KW_CX}, {"cy", Kind::KW_CY},
      {"cz", Kind::KW_CZ}, {"ecr", Kind::KW_ECR}, {"gate", Kind::KW_GATE}, {"h", Kind::KW_H},
      {"id", Kind::KW_ID}, {"if", Kind::KW_IF}, {"measure", Kind::KW_MEASURE},
      {"opaque", Kind::KW_OPAQUE}, {"p", Kind::KW_P}, {"rc3x", Kind::KW_RC3X},
      {"rccx", Kind::KW_RCCX}, {"reset", Kind::KW_RESET}, {"rx", Kind::KW_RX},
      {"rxx", Kind::KW_RXX}, {"ry", Kind::KW_RY}, {"rz", Kind::KW_RZ}, {"rzz", Kind::KW_RZZ},
      {"s", Kind::KW_S}, {"sdg", Kind::KW_SDG}, {"swap", Kind::KW_SWAP}, {"sx", Kind::KW_SX},
      {"sxdg", Kind::KW_SXDG}, {"t", Kind::KW_T}, {"tdg", Kind::KW_TDG}, {"u", Kind::KW_U},
      {"u0", Kind::KW_U0}, {"u1", Kind::KW_U1}, {"u2", Kind::KW_U2}, {"u3", Kind::KW_U3},
      {"x", Kind::KW_X}, {"y", Kind::KW_Y}, {"z", Kind::KW_Z}, {"E", Kind::EXPONENT},
      {"e", Kind::EXPONENT}, {"OPENQASM", Kind::KW_OPENQASM}, {"include", Kind::KW_INCLUDE},
      {"qreg", Kind::KW_QREG}, {"creg", Kind::KW_CREG}, {"pi", Kind::PI}, {"PI", Kind::PI},
      {"Pi", Kind::PI}, {"sin", Kind::FN_SIN}, {"cos", Kind::FN_COS}, {"tan", Kind::FN_TAN},
      {"ln", Kind::FN_LN}, {"exp", Kind::FN_EXP}, {"sqrt", Kind::FN_SQRT},
      {"cbrt", Kind::FN_CBRT}, {"asin", Kind::FN_ASIN}, {"acos", Kind::FN_ACOS},
      {"atan", Kind::FN_ATAN}};
  EXPECT_EQ(stored, expected);
}

TEST(QasmKeywordTableTest, StatementWordsInAsciiOrder) {
  // The gate and statement words take consecutive kinds, from barrier's, in
  // ASCII order.
  std::vector<const QasmKeyword*> statement_words;
  for (const QasmKeyword& entry : QasmKeywordTable) {
    // An entry counts as a statement word only when FindStatementWord returns something for its
    // kind. The gate entry is stored between ecr and h but has no statement word, so the run of
    // kinds checked below skips it.
    if (FindStatementWord(entry.kind) != nullptr) statement_words.push_back(&entry);
  }
  ASSERT_FALSE(statement_words.empty());
  EXPECT_EQ(statement_words.front()->kind, Kind::KW_BARRIER);
  for (size_t k = 1; k < statement_words.size(); ++k) {
    const QasmKeyword& previous = *statement_words[k - 1];
    const QasmKeyword& entry = *statement_words[k];
    EXPECT_EQ(static_cast<int>(entry.kind), static_cast<int>(previous.kind) + 1) << entry.keyword;
    // This is std::string comparison, which is byte order. For example, "c3sqrtx" comes before
    // "c3x" because 's' < 'x', and "cu" comes before "cu1" because it is a prefix of it.
    EXPECT_LT(previous.keyword, entry.keyword);
  }
  std::vector<std::string> words;
  for (const QasmKeyword* entry : statement_words) words.push_back(entry->keyword);
  const std::vector<std::string> expected_words = {
      "barrier", "c3sqrtx", "c3x",  "c4x",  "ccx",     "ch",     "cp",   "crx",
      "cry",     "crz",     "cswap", "csx", "cu",      "cu1",    "cu3",  "cx",
      "cy",      "cz",      "ecr",  "h",    "id",      "if",     "measure", "opaque",
      "p",       "rc3x",    "rccx", "reset", "rx",     "rxx",    "ry",   "rz",
      "rzz",     "s",       "sdg",  "swap", "sx",      "sxdg",   "t",    "tdg",
      "u",       "u0",      "u1",   "u2",   "u3",      "x",      "y",    "z"};
  EXPECT_EQ(words, expected_words);
  EXPECT_EQ(FindKeywordKind("c3sqrtx"), Kind::KW_C3SQRTX);
  EXPECT_EQ(FindKeywordKind("rc3x"), Kind::KW_RC3X);
  // Lookup is exact and case-sensitive, so a word missing from the table or spelled with other
  // case comes back as IDENTIFIER.
  EXPECT_EQ(FindKeywordKind("ryy"), Kind::IDENTIFIER);
  EXPECT_EQ(FindKeywordKind("Gate"), Kind::IDENTIFIER);
}

TEST(QasmKeywordTableTest, GateWordsNameTheGatesTheyAppend) {
  // Each gate word appends the gate of its own name, except these two.
  const std::map<std::string, std::string> other_names = {{"id", "i"}, {"u3", "u"}};
  for (const QasmKeyword& entry : QasmKeywordTable) {
    SCOPED_TRACE(entry.keyword);
    const QasmStatementWord& word = entry.statement;
    // The pointer must be the entry's own member, and it must be returned exactly when the action
    // is not kNone.
    EXPECT_EQ(FindStatementWord(entry.kind) == &word,
              word.action != QasmStatementAction::kNone);
    // Only gate and each-qubit actions carry a gate id; every other action must hold kNone.
    if (word.action != QasmStatementAction::kGate &&
        word.action != QasmStatementAction::kEachQubit) {
      EXPECT_EQ(word.gate, GateId::kNone);
      continue;
    }
    const auto other = other_names.find(entry.keyword);
    // The two exceptions name the gate they append: id appends the gate named "i", and u3 appends
    // u.
    const std::string name = other == other_names.end() ? entry.keyword : other->second;
    std::optional<GateArity> arity;
    // A composite word appends kComposite, is named by its composite kind, and takes its counts
    // from that kind rather than from the id.
    if (word.composite != CompositeKind::kNone) {
      EXPECT_EQ(word.gate, GateId::kComposite);
      EXPECT_EQ(CompositeKindName(word.composite), name);
      arity = AppendGateArity(word.composite);
    } else {
      // The record is built only to ask the name of its gate id.
      GateRecord record;
      record.gate_type = word.gate;
      EXPECT_EQ(record.GetName(), name);
      arity = AppendGateArity(word.gate);
    }
    ASSERT_TRUE(arity.has_value());
    // An each-qubit word is applied to the qubits of a register one by one, so it must take one
    // qubit and no parameter.
    if (word.action == QasmStatementAction::kEachQubit) {
      EXPECT_EQ(arity->qubits, 1u);
      EXPECT_EQ(arity->parameters, 0u);
    }
  }
  EXPECT_EQ(FindStatementWord(Kind::KW_GATE), nullptr);
  EXPECT_EQ(FindStatementWord(Kind::IDENTIFIER), nullptr);
}

// The word of every catalogue gate is read: a gate of the extension table,
// which the writer defines, or else a word that the reader knows. A word of
// a gate that a method appends reads back as that gate.
TEST(QasmKeywordTableTest, EveryCatalogueWordIsAKeywordOrAnExtensionGate) {
  for (const GateDescriptor& entry : kGateCatalogue) {
    // Catalogue entries without a QASM word are skipped.
    if (entry.qasm_word.empty()) continue;
    const std::string word(entry.qasm_word);
    SCOPED_TRACE(word);
    const QasmExtensionGate* extension = FindQasmExtensionGate(entry.id);
    const Kind kind = FindKeywordKind(word);
    // An extension gate is read through its own definition in the text, so it only needs the
    // catalogue's word as its name and need not be a keyword.
    if (extension != nullptr) {
      EXPECT_EQ(extension->name, word);
      continue;
    }
    const QasmStatementWord* statement = FindStatementWord(kind);
    ASSERT_NE(statement, nullptr);
    // The ids are compared only for gates that AppendGateArity knows; other catalogue words just
    // need a statement word.
    if (AppendGateArity(entry.id).has_value()) {
      EXPECT_EQ(statement->gate, entry.id);
    }
  }
}

// Each gate word appends a gate whose own word reads back as that gate (u3
// is another word of u), and each extension gate is the catalogue's word.
TEST(QasmKeywordTableTest, GateWordsAndExtensionGatesAreCatalogueWords) {
  for (const QasmKeyword& entry : QasmKeywordTable) {
    const GateId gate = entry.statement.gate;
    // Words that append nothing, or a composite, have no single gate to round-trip.
    if (gate == GateId::kNone || gate == GateId::kComposite) continue;
    SCOPED_TRACE(entry.keyword);
    const GateDescriptor* descriptor = FindGateDescriptor(gate);
    ASSERT_NE(descriptor, nullptr);
    // Round trip: gate id to descriptor, descriptor's word to kind, kind to statement word. The
    // last step must give back the same id, as with u3, which appends u, whose own word must read
    // back as u too.
    const QasmStatementWord* own = FindStatementWord(FindKeywordKind(std::string(descriptor->qasm_word)));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->gate, gate);
  }
  for (const QasmExtensionGate& gate : QasmExtensionGates()) {
    const GateDescriptor* descriptor = FindGateDescriptor(gate.id);
    ASSERT_NE(descriptor, nullptr) << gate.name;
    // Each extension gate's name must be its catalogue word, so the writer and reader agree on the
    // spelling.
    EXPECT_EQ(descriptor->qasm_word, gate.name);
  }
}

// The names that the writer calls rather than defines are gate words of the
// reader, and every composite that a gate word appends is among them.
TEST(QasmKeywordTableTest, QelibGateNamesAreGateWords) {
  const std::vector<std::string> names = MakeQelibGateNames();
  for (const std::string& name : names) {
    const QasmStatementWord* statement = FindStatementWord(FindKeywordKind(name));
    ASSERT_NE(statement, nullptr) << name;
    // The qelib names are called, not defined, so each must be a plain gate word; an each-qubit or
    // other action fails here.
    EXPECT_EQ(statement->action, QasmStatementAction::kGate) << name;
  }
  for (const QasmKeyword& entry : QasmKeywordTable) {
    // Conversely, every composite a keyword appends must be among those names.
    if (entry.statement.composite == CompositeKind::kNone) continue;
    EXPECT_NE(std::find(names.begin(), names.end(), entry.keyword), names.end()) << entry.keyword;
  }
}

}  // namespace

}  // namespace taviron
