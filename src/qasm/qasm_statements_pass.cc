// The pass loop, gate statements, measure and if.
#include "qasm/qasm_statements_pass.h"

#include <cstddef>

#include "foundation/gate.h"
#include "qasm/decimal_index.h"
#include "qasm/qasm_syntax_readers.h"

namespace taviron {

namespace {

using Kind = QasmTokenKind;
using Code = QasmErrorCode;

// Sets the condition on every record appended to the instruction list from
// position `first` on, as c_if does on a gate handle. The records inside a
// composite keep theirs.
void ConditionAppendedRecords(QuantumCircuit& circuit, size_t first,
                              const QasmCondition& condition) {
  // The temporary Gate collects the records, so that one c_if or c_if_clbit call conditions all of
  // them together.
  Gate appended;
  GateRecordList& gates = circuit.mutable_gates();
  for (size_t k = first; k < gates.size(); ++k) {
    // A composite that other calls share gets a condition of its own.
    if (QasmCallRecords::IsShared(gates[k])) gates[k] = gates[k]->Clone();
    appended.records.push_back(gates[k]);
  }
  // The condition holds the register made by the declaration. OwnRegister gives the circuit's own
  // copy, which carries first_index.
  const ClassicalRegister& classical = circuit.OwnRegister(*condition.classical_register);
  if (condition.on_bit) {
    // The bit is global: with first_index 3, c[1] becomes classical bit 3 + 1 = 4.
    const auto first_bit = static_cast<uint64_t>(static_cast<int64_t>(classical.first_index));
    appended.c_if_clbit(first_bit + condition.bit_index, condition.value);
  } else {
    // A condition on the whole register compares the register's value with condition.value.
    appended.c_if(classical, condition.value);
  }
}

}  // namespace

bool QasmStatementsPass::ParseStatements(QuantumCircuit& circuit) {
  // The composites of the calls are shared within this pass only.
  struct CallRecordsClearer {
    QasmCallRecords& records;
    ~CallRecordsClearer() { records.Clear(); }
  } clearer{call_records_};
  // Clearing at the start as well means nothing from an earlier run is reused.
  call_records_.Clear();
  // The first pass has consumed the input, so reading starts over from the beginning.
  reading_.source().Rewind();
  while (true) {
    QasmToken token = NextSignificantToken(false);
    bool ok = true;
    switch (token.kind) {
      case Kind::END_OF_INPUT:
        // Reaching the end of the input between statements is the only way the pass succeeds.
        return true;
      case Kind::SEMICOLON:
        // An empty statement is passed over.
        break;
      case Kind::KW_OPENQASM:
        ok = SkipVersion();
        break;
      case Kind::KW_INCLUDE:
      case Kind::KW_QREG:
      case Kind::KW_CREG:
      case Kind::KW_OPAQUE:
        ok = SkipDeclaration(token);
        break;
      case Kind::KW_GATE:
        // This is the gate's name token, from which ReadGateBody starts.
        token = NextSignificantToken(false);
        ok = ReadGateBody(circuit, token);
        break;
      case Kind::KW_MEASURE:
        token = NextSignificantToken(false);
        ok = ParseMeasure(circuit, token, nullptr);
        break;
      case Kind::KW_IF:
        token = NextSignificantToken(false);
        ok = ParseIf(circuit, token);
        break;
      // Every other first word is taken as a gate statement, including identifiers of gates
      // defined in the text. Words without an operation fail in ApplyStatement.
      default:
        ok = ParseAndApply(circuit, token.kind, token.text, nullptr);
        break;
    }
    // The pass stops at the first failure; reading_ keeps the code.
    if (!ok) return false;
  }
}

bool QasmStatementsPass::SkipVersion() {
  // "OPENQASM 2.0;". Files in the wild leave the semicolon out; the
  // statement then ends at its number, and the statement after it is read,
  // whatever it is. A version line that the input cuts off is refused.
  QasmToken token = NextSignificantToken(false);
  // Consumes the version as whatever run of number and full-stop tokens the tokenizer makes of
  // "2.0".
  while (token.kind == Kind::NUMBER || token.kind == Kind::FULL_STOP) {
    token = NextSignificantToken(false);
  }
  if (token.kind == Kind::END_OF_INPUT) return reading_.Fail(Code::SEMICOLON_EXPECTED);
  // With no semicolon, the token after the version starts the next statement. For example, in
  // "OPENQASM 2.0\nqreg q[1];" the qreg is pushed back and read next.
  if (token.kind != Kind::SEMICOLON) reading_.tokens().UnreadToken(token);
  return true;
}

// `token` is the declaration's keyword, and the scan runs up to its semicolon, which is consumed.
bool QasmStatementsPass::SkipDeclaration(QasmToken& token) {
  // Up to its own semicolon, so that a statement after it on the same line
  // still runs. The first pass refuses every declaration that lacks it.
  while (token.kind != Kind::SEMICOLON) {
    // A declaration cut off by the end of the input is refused here, not skipped.
    if (token.kind == Kind::END_OF_INPUT) return reading_.Fail(Code::SEMICOLON_EXPECTED);
    token = NextToken(false);
  }
  return true;
}

bool QasmStatementsPass::ParseAndApply(QuantumCircuit& circuit, QasmTokenKind kind,
                                       const std::string& text, const QasmCondition* condition) {
  // A statement cut off by the end of the input fails in the statement
  // reader, as one cut off by its line's end does.
  QasmToken token = NextToken(false);
  QasmStatement statement;
  // Reads the parameters and operands starting at the token after the gate word.
  if (!ParseGateStatement(reading_, circuit, token, statement)) return false;
  statement.gate_kind = kind;
  statement.gate_name = text;
  // The list's length is taken before applying, so only this statement's records are conditioned,
  // even when it appends several.
  const size_t first = circuit.gates().size();
  if (!ApplyStatement(circuit, statement)) return false;
  if (condition != nullptr) ConditionAppendedRecords(circuit, first, *condition);
  return true;
}

bool QasmStatementsPass::ReadIndex(QasmToken& token, int32_t& index) {
  token = NextSignificantToken(true);
  // A token that is not a number, or that DecimalToInt32 does not accept, gives
  // NON_NEGATIVE_NUMBER_EXPECTED.
  if (token.kind != Kind::NUMBER || !DecimalToInt32(token.text, index)) {
    return reading_.Fail(Code::NON_NEGATIVE_NUMBER_EXPECTED);
  }
  token = NextSignificantToken(true);
  if (token.kind != Kind::RIGHT_BRACKET) return reading_.Fail(Code::RIGHT_BRACKET_EXPECTED);
  return true;
}

bool QasmStatementsPass::ParseMeasure(QuantumCircuit& circuit, QasmToken& token,
                                      const QasmCondition* condition) {
  MeasureOperands operands;
  // Operands are applied only after they all parse, so a malformed measure appends nothing.
  return ReadMeasureOperands(token, operands) && ApplyMeasure(circuit, operands, condition);
}

bool QasmStatementsPass::ReadMeasureOperands(QasmToken& token, MeasureOperands& operands) {
  // "q -> c;" or "q[i] -> c[j];".
  const QasmDeclarations& declarations = reading_.declarations();
  // The name must be a quantum register declared in the first pass.
  if (token.kind != Kind::IDENTIFIER || !declarations.IsQuantumRegister(token.text)) {
    return reading_.Fail(Code::INVALID_REGISTER_NAME);
  }
  operands.quantum_register = token.text;
  token = NextSignificantToken(false);
  // A "-" straight after the register name starts the "->" of the whole-register form, which has
  // no index.
  if (token.kind == Kind::MINUS) {
    operands.whole_registers = true;
  } else if (token.kind == Kind::LEFT_BRACKET) {
    if (!ReadIndex(token, operands.qubit_index)) return false;
    token = NextSignificantToken(false);
    if (token.kind != Kind::MINUS) return reading_.Fail(Code::INVALID_OPERATOR);
  } else {
    return reading_.Fail(Code::LEFT_BRACKET_EXPECTED);
  }
  token = NextSignificantToken(false);
  // "->" is read as two tokens; this is its ">".
  if (token.kind != Kind::GREATER) return reading_.Fail(Code::INVALID_OPERATOR);
  token = NextSignificantToken(false);
  if (token.kind != Kind::IDENTIFIER) return reading_.Fail(Code::CLASSICAL_REGISTER_EXPECTED);
  if (!declarations.IsClassicalRegister(token.text)) {
    return reading_.Fail(Code::INVALID_REGISTER_NAME);
  }
  operands.classical_register = declarations.DeclaredClassicalRegister(token.text);
  // The indexed form needs an index on both sides. "q[0] -> c;" fails here with
  // LEFT_BRACKET_EXPECTED, and "q -> c[0];" fails below at the "[" with SEMICOLON_EXPECTED.
  if (!operands.whole_registers) {
    token = NextSignificantToken(false);
    if (token.kind != Kind::LEFT_BRACKET) return reading_.Fail(Code::LEFT_BRACKET_EXPECTED);
    if (!ReadIndex(token, operands.bit_index)) return false;
  }
  // The split mode is on only when the last token read was a "]".
  token = NextSignificantToken(!operands.whole_registers);
  if (token.kind != Kind::SEMICOLON) return reading_.Fail(Code::SEMICOLON_EXPECTED);
  return true;
}

bool QasmStatementsPass::ApplyMeasure(QuantumCircuit& circuit, const MeasureOperands& operands,
                                      const QasmCondition* condition) {
  // This is the size of the quantum register, looked up by name in the circuit.
  const int64_t quantum_size = circuit.GetRegisterSize(operands.quantum_register);
  const size_t first = circuit.gates().size();
  if (operands.whole_registers) {
    // Qubit j into bit j.
    for (int64_t j = 0; j < quantum_size; ++j) {
      if (!MeasureQubit(circuit, operands, quantum_size, j, j)) return false;
    }
  } else if (!MeasureQubit(circuit, operands, quantum_size, operands.qubit_index,
                           operands.bit_index)) {
    return false;
  }
  if (condition != nullptr) ConditionAppendedRecords(circuit, first, *condition);
  return true;
}

bool QasmStatementsPass::MeasureQubit(QuantumCircuit& circuit, const MeasureOperands& operands,
                                      int64_t quantum_size, int64_t qubit, int64_t bit) {
  const ClassicalRegister& classical = circuit.OwnRegister(*operands.classical_register);
  // Indices are register-local, so they are checked against each register's own size before being
  // mapped.
  if (qubit >= quantum_size || bit >= classical.size) {
    return reading_.Fail(Code::NUMBER_OUT_OF_RANGE);
  }
  // GetQubitIndex maps the register-local qubit to the circuit's global index.
  const auto global_qubit = static_cast<uint64_t>(
      circuit.GetQubitIndex(operands.quantum_register, static_cast<uint64_t>(qubit)));
  const auto global_bit = static_cast<uint64_t>(static_cast<int64_t>(classical.first_index) + bit);
  // A measure that the circuit refuses returns null, which is reported as INVALID_INSTRUCTION.
  if (circuit.measure(global_qubit, global_bit, "") == nullptr) {
    return reading_.Fail(Code::INVALID_INSTRUCTION);
  }
  return true;
}

bool QasmStatementsPass::ParseIf(QuantumCircuit& circuit, QasmToken& token) {
  QasmCondition condition;
  if (!ReadCondition(token, condition)) return false;
  // The statement it conditions follows, on this line or a later one.
  token = NextSignificantToken(false);
  // An if whose condition is followed by the end of the input fails with its own code.
  if (token.kind == Kind::END_OF_INPUT) return reading_.Fail(Code::PREMATURE_END_OF_FILE);
  // A conditioned measure goes through the same reader as a plain one, given the condition.
  if (token.kind == Kind::KW_MEASURE) {
    token = NextSignificantToken(false);
    return ParseMeasure(circuit, token, &condition);
  }
  // Any other word is read as a gate statement, and its appended records are conditioned.
  return ParseAndApply(circuit, token.kind, token.text, &condition);
}

bool QasmStatementsPass::ReadCondition(QasmToken& token, QasmCondition& condition) {
  // "(c == v)" or "(c[i] == v)"; "==" is two tokens.
  if (token.kind != Kind::LEFT_PAREN) return reading_.Fail(Code::LEFT_PAREN_EXPECTED);
  token = NextSignificantToken(false);
  // The condition must name a classical register declared in the first pass.
  if (token.kind != Kind::IDENTIFIER) return reading_.Fail(Code::IDENTIFIER_EXPECTED);
  if (!reading_.declarations().IsClassicalRegister(token.text)) {
    return reading_.Fail(Code::CLASSICAL_REGISTER_EXPECTED);
  }
  condition.classical_register = reading_.declarations().DeclaredClassicalRegister(token.text);
  token = NextSignificantToken(false);
  // The bracket form conditions on a single bit, and its "]" must be followed by the first "=".
  if (token.kind == Kind::LEFT_BRACKET) {
    int32_t bit = 0;
    if (!ReadIndex(token, bit)) return false;
    token = NextSignificantToken(false);
    if (token.kind != Kind::EQUALS) return reading_.Fail(Code::EQUALITY_EXPECTED);
    condition.on_bit = true;
    condition.bit_index = static_cast<uint64_t>(bit);
  } else if (token.kind != Kind::EQUALS) {
    return reading_.Fail(Code::LEFT_BRACKET_EXPECTED);
  }
  token = NextSignificantToken(false);
  if (token.kind != Kind::EQUALS) return reading_.Fail(Code::EQUALITY_EXPECTED);
  int32_t value = 0;
  // The value is read in split mode and must be a number that DecimalToInt32 accepts; "(c == 5)"
  // gives value 5.
  token = NextSignificantToken(true);
  if (token.kind != Kind::NUMBER || !DecimalToInt32(token.text, value)) {
    return reading_.Fail(Code::NON_NEGATIVE_NUMBER_EXPECTED);
  }
  condition.value = static_cast<uint64_t>(value);
  token = NextSignificantToken(false);
  if (token.kind != Kind::RIGHT_PAREN) return reading_.Fail(Code::RIGHT_PAREN_EXPECTED);
  // The bit index is checked against the register's size only after the ")". For c of size 2,
  // "(c[2] == 1)" fails with NUMBER_OUT_OF_RANGE.
  if (condition.on_bit &&
      static_cast<int64_t>(condition.bit_index) >= condition.classical_register->size) {
    return reading_.Fail(Code::NUMBER_OUT_OF_RANGE);
  }
  return true;
}

}  // namespace taviron
