// Canvas construction, column layout, folding and the wire fillers.

#include "drawer/text_canvas.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "circuit/quantum_circuit.h"
#include "drawer/box_glyphs.h"
#include "drawer/drawing_texts.h"
#include "foundation/exceptions.h"

namespace taviron {

namespace {

// Folding needs a threshold of at least one column: fold 0 to 10 (and any
// negative fold) draw one segment.
constexpr int64_t kSmallestFold = 11;

// Says how a record is placed. A kSingle record shares a column with other single-qubit records on
// different wires, a kBarrier shares one with other barriers, and kOwnColumn gets a column to
// itself.
enum class Placement { kSingle, kBarrier, kOwnColumn };

// The own-column checks come first, so a conditioned barrier or a record with zero qubits also
// gets its own column; every other record has exactly one qubit, which Layout reads with front().
Placement Classify(const GateRecord& record) {
  if (record.qubits.size() != 1 || record.gate_type == GateId::kMeasure ||
      record.conditioned) {
    return Placement::kOwnColumn;
  }
  if (IsBarrier(record.gate_type)) {
    return Placement::kBarrier;
  }
  return Placement::kSingle;
}

bool Contains(const std::vector<uint64_t>& wires, uint64_t wire) {
  return std::find(wires.begin(), wires.end(), wire) != wires.end();
}

// Takes the larger of `longest` and each register's name length, so the three register lists can
// be chained through one running maximum.
template <class Registers>
uint64_t LongestName(const Registers& registers, uint64_t longest) {
  for (const auto& reg : registers) {
    longest = std::max<uint64_t>(longest, reg->name.size());
  }
  return longest;
}

}  // namespace

// Runs Layout twice. The measuring pass draws nothing and only reports the width; the rows are
// then allocated, the labels written, and the drawing pass run.
TextCanvas::TextCanvas(const QuantumCircuit& circuit, bool idle_wires,
                       bool plot_barriers, int32_t fold)
    : plot_barriers_(plot_barriers),
      idle_wires_(idle_wires),
      fold_(fold),
      circuit_(&circuit) {
  // 1. Label width: the longest register name and the wider of the qubit
  // and classical-bit counts.
  uint64_t longest = LongestName(circuit.quantum_registers(), 0);
  longest = LongestName(circuit.ancilla_registers(), longest);
  longest = LongestName(circuit.classical_registers(), longest);
  // For example, registers named q and c with 3 qubits and 3 bits give w = 1 + 1 = 2, so the start
  // glyph goes in column 6 and gates begin in column 7.
  const uint64_t w =
      longest + std::max(DecimalDigits(circuit.num_qubits()),
                         DecimalDigits(circuit.num_clbits()));

  // 2. Wires.
  has_classical_row_ = circuit.num_clbits() != 0;
  // All classical bits share a single row, so it adds only one wire.
  wire_count_ = circuit.num_qubits() + circuit.num_ancillas() +
               (has_classical_row_ ? 1 : 0);
  // While measuring_ is true the fillers write nothing, and a fold separator counts as
  // label_width_ + 2 columns, which is 2 here.
  measuring_ = true;
  label_width_ = 0;

  // 3. Measuring pass.
  const uint64_t measured = Layout(circuit, 0);

  // 4, 5. Geometry and the estimated width; rows grow when the drawing
  // pass needs more.
  row_count_ = 2 * wire_count_ + 1;
  label_width_ = w + 4;
  // A fold of 10 gives a divisor of 0 and one segment; a negative fold wraps to a huge divisor, so
  // measured / divisor is 0. With fold 80, measured 150 and w 2: 150 / 70 + 1 = 3 segments, and
  // 150 + 3 * 20 + 20 = 230 columns.
  const uint64_t divisor = static_cast<uint64_t>(fold_) - 10;
  const uint64_t segments = divisor == 0 ? 1 : measured / divisor + 1;
  column_count_ = measured + segments * (w + 18) + w + 18;

  // 6. Allocation.
  try {
    // Either allocation failure is reported as the same RunTimeError.
    rows_.assign(row_count_, std::u16string(column_count_, glyph::kBlank));
  } catch (const std::bad_alloc&) {
    throw RunTimeError("Error allocating memory in depth");
  } catch (const std::length_error&) {
    throw RunTimeError("Error allocating memory in depth");
  }

  // 7. Wire labels, left out when wider than w + 3.
  int64_t row = 1;
  // Wire rows are the odd rows, starting at 1. The row advances by 2 even when a label is left
  // out, so later labels stay on their wires; "q[0]:" has 5 characters, which fits w + 3 = 5.
  const auto label = [&](const std::string& text) {
    if (text.size() <= w + 3) PutText(row, 0, text);
    row += 2;
  };
  for (const auto& reg : circuit.quantum_registers()) {
    for (int32_t i = 0; i < reg->size; ++i) {
      label(reg->name + "[" + std::to_string(i) + "]:");
    }
  }
  for (const auto& reg : circuit.ancilla_registers()) {
    for (int32_t i = 0; i < reg->size; ++i) {
      label(reg->name + "[" + std::to_string(i) + "]:");
    }
  }
  if (has_classical_row_) {
    row = ClassicalRow();
    // Only the first classical register's name is shown. The name is left empty when there are
    // bits but no register.
    const std::string name = circuit.classical_registers().empty()
                                 ? std::string()
                                 : circuit.classical_registers().front()->name;
    label(name + ": " + std::to_string(circuit.num_clbits()) + "/");
  }
  for (uint64_t wire = 0; wire < wire_count_; ++wire) {
    // Every wire, the classical row included, starts with the control glyph at column
    // label_width_. DrawFoldSeparator copies columns 0 through label_width_, so this glyph is
    // repeated after each fold.
    Put(WireRow(wire), w + 4, glyph::kControl);
  }

  // 8, 9. Drawing pass.
  measuring_ = false;
  end_column_ = Layout(circuit, w + 5);
  // The end column closes the list, so the breaks are followed by the drawing's last column.
  fold_breaks_.push_back(end_column_);
}

// Walks the records in order. col is the current column's start and a is its width; consecutive
// single-qubit records on distinct wires, or barriers on distinct wires, share one column. Returns
// the column after the last record.
uint64_t TextCanvas::Layout(const QuantumCircuit& circuit,
                            uint64_t start_column) {
  uint64_t col = start_column;  // start of the current column
  uint64_t a = 0;               // width of the current column
  // Fold distance is measured from column 0, so the first segment counts the label area.
  // UINT64_MAX matches no column, so the first column can still fold.
  uint64_t segment_start = 0;
  uint64_t segment_first_column = UINT64_MAX;
  gate_wires_.clear();
  barrier_wires_.clear();
  fold_breaks_.clear();

  // Fills every quantum wire not used in the current column, plus the classical row, across col to
  // col + a, then empties the list.
  const auto close = [&](std::vector<uint64_t>& wires) {
    DrawIdleWires(wires, col, col + a);
    wires.clear();
  };
  // At most one of the two lists is non-empty at any time: a list is only started after the other
  // has been closed.
  const auto close_current = [&]() {
    if (!barrier_wires_.empty()) {
      close(barrier_wires_);
    } else if (!gate_wires_.empty()) {
      close(gate_wires_);
    }
  };

  for (const GateRecordPtr& pointer : circuit.gates()) {
    const GateRecord& record = *pointer;
    const Placement placement = Classify(record);
    // The record's width is added straight to col and a stays 0, so the next record starts right
    // after it and closes no stale span.
    if (placement == Placement::kOwnColumn) {
      close_current();
      col += a;
      a = 0;
      col = FoldTest(col, segment_start, segment_first_column);
      col += DrawInstruction(record, col);
      continue;
    }
    const uint64_t q = record.qubits.front();
    std::vector<uint64_t>& own = placement == Placement::kSingle
                                     ? gate_wires_
                                     : barrier_wires_;
    std::vector<uint64_t>& other = placement == Placement::kSingle
                                       ? barrier_wires_
                                       : gate_wires_;
    // Two records in one column on the same wire would overlap.
    if (!own.empty() && Contains(own, q)) {
      // The wire is taken in this column: start the next one.
      close(own);
      col += a;
      col = FoldTest(col, segment_start, segment_first_column);
      a = DrawInstruction(record, col);
      own = {q};
    } else if (!own.empty()) {
      // The record joins the current column.
      col = FoldTest(col, segment_start, segment_first_column);
      const uint64_t m = DrawInstruction(record, col);
      // If the new record is wider, the wires already in the column are extended to the new width.
      // If it is narrower, its own wire is padded instead. For example, with a = 5 and m = 9, the
      // older wires are filled from col + 5 to col + 8.
      if (m > a) ExtendWires(own, col + a, m - a);
      if (m < a) ExtendWires({q}, col + m, a - m);
      a = std::max(a, m);
      own.push_back(q);
    } else {
      // Switching between barriers and gates ends the other kind's column. After an own-column
      // record, a is 0, so nothing is filled.
      close(other);
      col += a;
      col = FoldTest(col, segment_start, segment_first_column);
      a = DrawInstruction(record, col);
      own = {q};
    }
  }
  close_current();
  return col + a;
}

// Folds once column - segment_start reaches fold_ - 10 (70 for a fold of 80). It then records a
// break, draws the separator, and returns the first free column after the repeated labels, which
// is column + label_width_ + 3 when drawing.
uint64_t TextCanvas::FoldTest(uint64_t column, uint64_t& segment_start,
                              uint64_t& segment_first_column) {
  if (fold_ < kSmallestFold) return column;
  // A segment keeps at least the column its first record was placed in,
  // however small the fold.
  if (column == segment_first_column) return column;
  const uint64_t distance = column - segment_start;
  if (distance < static_cast<uint64_t>(fold_) - 10) return column;
  fold_breaks_.push_back(column);
  const uint64_t width = DrawFoldSeparator(column);
  segment_start = column;
  segment_first_column = column + width - 1;
  return segment_first_column;
}

// Draws two separator glyphs down every row. It then repeats each wire's label and start glyph
// (columns 0 to label_width_) right after them, for a width of label_width_ + 4.
uint64_t TextCanvas::DrawFoldSeparator(uint64_t column) {
  if (measuring_) return label_width_ + 2;
  for (int64_t row = 0; row < static_cast<int64_t>(row_count_); ++row) {
    Put(row, column, glyph::kFoldEnd);
    Put(row, column + 1, glyph::kFoldStart);
  }
  for (uint64_t wire = 0; wire < wire_count_; ++wire) {
    const int64_t row = WireRow(wire);
    for (uint64_t k = 0; k <= label_width_; ++k) {
      Put(row, column + 2 + k, At(row, k));
    }
  }
  return label_width_ + 4;
}

void TextCanvas::FillClassicalRow(uint64_t from, uint64_t to) {
  if (has_classical_row_) PutRun(ClassicalRow(), from, to, glyph::kClassicalWire);
}

// Leaves the two given wires for the gate to draw. Every other quantum wire and the classical row
// are filled across count columns.
void TextCanvas::DrawWiresExcept(uint64_t wire_a, uint64_t wire_b,
                                 uint64_t column, uint64_t count) {
  if (measuring_) return;
  for (uint64_t wire = 0; wire < wire_count_; ++wire) {
    if (IsQuantumWire(wire) && wire != wire_a && wire != wire_b) {
      PutRun(WireRow(wire), column, column + count, glyph::kWire);
    }
  }
  FillClassicalRow(column, column + count);
}

void TextCanvas::DrawIdleWires(const std::vector<uint64_t>& wires,
                               uint64_t from, uint64_t to) {
  if (measuring_) return;
  for (uint64_t wire = 0; wire < wire_count_; ++wire) {
    if (IsQuantumWire(wire) && !Contains(wires, wire)) {
      PutRun(WireRow(wire), from, to, glyph::kWire);
    }
  }
  FillClassicalRow(from, to);
}

// Writes only the listed wires and does not check whether each is a quantum wire.
void TextCanvas::ExtendWires(const std::vector<uint64_t>& wires,
                             uint64_t start, uint64_t count) {
  if (measuring_) return;
  for (uint64_t wire : wires) {
    PutRun(WireRow(wire), start, start + count, glyph::kWire);
  }
}

// Fills only the wires strictly above low_wire or below high_wire, leaving the span that the
// gate's vertical line crosses.
void TextCanvas::DrawWiresOutside(uint64_t low_wire, uint64_t high_wire,
                                  uint64_t column, uint64_t count) {
  if (measuring_) return;
  for (uint64_t wire = 0; wire < wire_count_; ++wire) {
    if (IsQuantumWire(wire) && (wire < low_wire || wire > high_wire)) {
      PutRun(WireRow(wire), column, column + count, glyph::kWire);
    }
  }
  FillClassicalRow(column, column + count);
}

// Out-of-range reads return blank instead of failing.
char16_t TextCanvas::At(int64_t row, uint64_t column) const {
  if (row < 0 || static_cast<uint64_t>(row) >= rows_.size()) return glyph::kBlank;
  const std::u16string& line = rows_[static_cast<size_t>(row)];
  return column < line.size() ? line[column] : glyph::kBlank;
}

// Writes to rows outside the canvas are dropped. A column past the end widens every row to at
// least 1.5 times its width; for example, column 240 on 230 columns gives max(241, 345) = 345.
void TextCanvas::Put(int64_t row, uint64_t column, char16_t glyph) {
  if (row < 0 || static_cast<uint64_t>(row) >= rows_.size()) return;
  if (column >= column_count_) {
    // Past the estimated width: widen every row alike.
    column_count_ = std::max(column + 1, column_count_ + column_count_ / 2);
    for (std::u16string& line : rows_) line.resize(column_count_, glyph::kBlank);
  }
  rows_[static_cast<size_t>(row)][column] = glyph;
}

void TextCanvas::PutText(int64_t row, uint64_t column, const std::string& text) {
  const std::u16string wide = Widen(text);
  for (size_t k = 0; k < wide.size(); ++k) Put(row, column + k, wide[k]);
}

void TextCanvas::PutRun(int64_t row, uint64_t from, uint64_t to, char16_t glyph) {
  for (uint64_t column = from; column < to; ++column) Put(row, column, glyph);
}

// Both first_row and last_row are included.
void TextCanvas::PutColumn(uint64_t column, int64_t first_row, int64_t last_row,
                           char16_t glyph) {
  for (int64_t row = first_row; row <= last_row; ++row) Put(row, column, glyph);
}

// A bit condition names the bit's register and its index within it, as in "c[1] == 1". A register
// condition uses the register name, as in "c == 2".
std::string TextCanvas::ConditionText(const GateRecord& record) const {
  if (!record.conditioned) return "";
  std::string left;
  if (record.condition_on_clbit) {
    const auto place = circuit_->FindClbitRegister(
        static_cast<int64_t>(record.condition_clbit));
    left = place.second + "[" + std::to_string(place.first) + "]";
  } else if (record.condition_register) {
    left = record.condition_register->RegisterName();
  }
  return left + " == " + std::to_string(record.condition_value);
}

}  // namespace taviron
