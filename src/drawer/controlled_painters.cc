// Painters of controlled gates: a target box or label joined to control
// dots by a vertical line.

#include <algorithm>

#include "drawer/box_glyphs.h"
#include "drawer/drawing_texts.h"
#include "drawer/text_canvas.h"

namespace taviron {

// The box on wire t joined at column k to the control dot on wire c: a tee
// on the box's top (control above) or bottom (control below) border, the
// other wires of the box's columns, and the vertical line to the dot.
void TextCanvas::JoinControlToBox(uint64_t c, uint64_t t, uint64_t k, uint64_t x,
                                  uint64_t width, bool control_above) {
  // The tee sits on the border facing the control; DrawWiresExcept then fills the other wires
  // across the box's columns before the line is drawn.
  if (control_above) {
    Put(TopRow(t), k, glyph::kTeeUp);
  } else {
    Put(BottomRow(t), k, glyph::kTeeDown);
  }
  DrawWiresExcept(t, t, x, width);
  if (control_above) {
    PutColumn(k, BottomRow(c), TopRow(t) - 1, glyph::kVertical);
  } else {
    PutColumn(k, BottomRow(t) + 1, TopRow(c), glyph::kVertical);
  }
  // The dot goes last so it replaces the wire glyph DrawWiresExcept put at the control's crossing
  // cell.
  Put(WireRow(c), k, glyph::kControl);
}

uint64_t TextCanvas::DrawControlledGate(const GateRecord& record,
                                        uint64_t control, uint64_t target,
                                        uint64_t x,
                                        const std::vector<double>& params,
                                        const std::string& label) {
  // Equal control and target take the below branch; both branches share DrawControlledTarget and
  // differ only in its control_above flag.
  return control < target
             ? DrawControlledGateControlAbove(record, control, target, x, params, label)
             : DrawControlledGateControlBelow(record, control, target, x, params, label);
}

uint64_t TextCanvas::DrawControlledGateControlAbove(
    const GateRecord& record, uint64_t c, uint64_t t, uint64_t x,
    const std::vector<double>& params, const std::string& label) {
  return DrawControlledTarget(record, c, t, x, params, label, true);
}

uint64_t TextCanvas::DrawControlledGateControlBelow(
    const GateRecord& record, uint64_t c, uint64_t t, uint64_t x,
    const std::vector<double>& params, const std::string& label) {
  return DrawControlledTarget(record, c, t, x, params, label, false);
}

// The target box on wire t with the vertical line to the control dot on
// wire c, leaving the box at its top (control above) or bottom (control
// below); a condition's line leaves downwards from the box or from the
// control, whichever is lower.
uint64_t TextCanvas::DrawControlledTarget(const GateRecord& record, uint64_t c,
                                          uint64_t t, uint64_t x,
                                          const std::vector<double>& params,
                                          const std::string& label,
                                          bool control_above) {
  // odd_width true gives the box a centre column; draw_condition false stops the box drawing the
  // condition, which leaves here from whichever of box or control is lower.
  const uint64_t b = DrawSingleQubitGate(record, t, x, params, label, true, false);
  const uint64_t k = x + b / 2;
  const std::string condition = ConditionText(record);
  const uint64_t lc = condition.size();
  // The width grows when the condition, written from the centre k, runs past the box: b = 5 and lc
  // = 6 give 2 + 6 = 8.
  const uint64_t width = b / 2 < lc ? b / 2 + lc : b;
  if (measuring_) return width;

  JoinControlToBox(c, t, k, x, width, control_above);
  if (record.conditioned) {
    // With the control above, the box is the lower end, so the line leaves a tee on its bottom
    // border; otherwise it continues down from the control's bottom row.
    if (control_above) {
      Put(BottomRow(t), k, glyph::kTeeDown);
      PutColumn(k, BottomRow(t) + 1, ClassicalRow() - 1, glyph::kVertical);
    } else {
      PutColumn(k, BottomRow(c), ClassicalRow() - 1, glyph::kVertical);
    }
    PutText(LastRow(), k, condition);
    // Only the target wire is extended beyond the box, up to the end of the condition text.
    PutRun(WireRow(t), x + b, k + lc, glyph::kWire);
    Put(ClassicalRow(), k, glyph::kConditionJoin);
  }
  return width;
}

uint64_t TextCanvas::DrawControlledLabel(uint64_t control, uint64_t target,
                                         uint64_t x, const std::string& label) {
  return control < target ? DrawLabelBoxControlAbove(control, target, x, label)
                          : DrawLabelBoxControlBelow(control, target, x, label);
}

uint64_t TextCanvas::DrawLabelBoxControlAbove(uint64_t c, uint64_t t,
                                              uint64_t x, const std::string& s) {
  const uint64_t width = DrawBox(t, x, s);
  if (measuring_) return width;
  // The join column is the box's centre: "X" gives a 5-column box and k = x + 2.
  JoinControlToBox(c, t, x + width / 2, x, width, true);
  return width;
}

uint64_t TextCanvas::DrawLabelBoxControlBelow(uint64_t c, uint64_t t,
                                              uint64_t x, const std::string& s) {
  const uint64_t width = DrawBox(t, x, s);
  if (measuring_) return width;
  JoinControlToBox(c, t, x + width / 2, x, width, false);
  return width;
}

uint64_t TextCanvas::DrawToffoli(const GateRecord& record, uint64_t c1,
                                 uint64_t c2, uint64_t t, uint64_t x) {
  // r1 is the control the label box's line starts from: the farther one
  // when both lie below the target, else the upper one.
  const bool both_below = c1 > t && c2 > t;
  const bool both_above = c1 < t && c2 < t;
  // Controls 4 and 3 below target 1 give r1 = 4, whose line passes wire 3 where r2's dot goes;
  // controls 0 and 2 around 1 give r1 = 0 above and r2 = 2 below; controls 0 and 1 above 3 give r1
  // = 0.
  const uint64_t r1 = both_below ? std::max(c1, c2) : std::min(c1, c2);
  const uint64_t r2 = both_below ? std::min(c1, c2) : std::max(c1, c2);
  const uint64_t b = DrawControlledLabel(r1, t, x, "X");
  const uint64_t k = x + b / 2;
  const std::string condition = ConditionText(record);
  const uint64_t lc = condition.size();
  const uint64_t width = b / 2 < lc ? b / 2 + lc : b;
  if (measuring_) return width;

  if (!both_below && !both_above) {
    // The target lies between the controls.
    Put(BottomRow(t), k, glyph::kTeeDown);
    // A second line leaves the box's bottom border down to the lower control r2.
    PutColumn(k, BottomRow(t) + 1, TopRow(r2), glyph::kVertical);
  }
  Put(WireRow(r2), k, glyph::kControl);
  if (record.conditioned) {
    // low is the lowest of the three wires; the condition's line leaves its bottom row, through a
    // tee when that wire holds the target's box.
    const uint64_t low = std::max({r1, r2, t});
    Put(BottomRow(low), k, low == t ? glyph::kTeeDown : glyph::kVertical);
    PutText(LastRow(), k, condition);
    // All three gate wires continue past the box to the end of the condition text.
    for (uint64_t wire : {r1, r2, t}) PutRun(WireRow(wire), x + b, k + lc, glyph::kWire);
    gate_wires_.push_back(r1);
    gate_wires_.push_back(r2);
    gate_wires_.push_back(t);
    DrawIdleWires(gate_wires_, x, k + lc);
    // Filling the idle wires cut the line where it crosses a wire between
    // the gate's own wires: restore it there.
    const uint64_t high = std::min({r1, r2, t});
    for (uint64_t wire = high + 1; wire < low; ++wire) {
      if (wire != r1 && wire != r2 && wire != t) Put(WireRow(wire), k, glyph::kVertical);
    }
    PutColumn(k, BottomRow(low) + 1, ClassicalRow() - 1, glyph::kVertical);
    Put(ClassicalRow(), k, glyph::kConditionJoin);
  }
  return width;
}

uint64_t TextCanvas::DrawCcz(const GateRecord& record, uint64_t a, uint64_t b,
                             uint64_t c, uint64_t x) {
  const std::string condition = ConditionText(record);
  const uint64_t lc = condition.size();
  // The gate is a column of dots, three columns wide, or lc + 2 when a condition is written.
  const uint64_t width = record.conditioned ? lc + 2 : 3;
  if (measuring_) return width;

  uint64_t wires[3] = {a, b, c};
  std::sort(wires, wires + 3);
  for (uint64_t wire : wires) {
    Put(WireRow(wire), x, glyph::kWire);
    Put(WireRow(wire), x + 1, glyph::kControl);
    Put(WireRow(wire), x + 2, glyph::kWire);
  }
  DrawIdleWires({a, b, c}, x, x + width);
  // The lines are put after the idle wires, so where they cross one, the line's glyph is the one
  // left in the cell.
  PutColumn(x + 1, BottomRow(wires[0]), TopRow(wires[1]), glyph::kVertical);
  PutColumn(x + 1, BottomRow(wires[1]), TopRow(wires[2]), glyph::kVertical);
  if (record.conditioned) {
    PutText(LastRow(), x + 1, condition);
    for (uint64_t wire : wires) PutRun(WireRow(wire), x + 2, x + width, glyph::kWire);
    PutColumn(x + 1, BottomRow(wires[2]), ClassicalRow() - 1, glyph::kVertical);
    Put(ClassicalRow(), x + 1, glyph::kConditionJoin);
  }
  return width;
}

uint64_t TextCanvas::DrawMultiControlledGate(const GateRecord& record,
                                             const std::vector<uint64_t>& controls,
                                             uint64_t t, uint64_t x,
                                             const std::vector<double>& params,
                                             const std::string& s) {
  const std::string u = s + ParameterText(params);
  std::vector<uint64_t> sorted = controls;
  std::sort(sorted.begin(), sorted.end());
  std::vector<uint64_t> above;
  std::vector<uint64_t> below;
  for (uint64_t c : sorted) {
    // Controls equal to t fall into neither list; at least one control must differ from t, since
    // an empty above list reads below.front().
    if (c < t) above.push_back(c);
    if (c > t) below.push_back(c);
  }
  // The label box is joined to the topmost control above, else to the nearest control below; e.g.
  // controls 0, 2, 5 on target 3 join to 0, and 5 is added below.
  const uint64_t first = above.empty() ? below.front() : above.front();
  const uint64_t b = DrawControlledLabel(first, t, x, u);
  const uint64_t k = x + b / 2;
  const std::string condition = ConditionText(record);
  const uint64_t lc = condition.size();
  const uint64_t width = b / 2 < lc ? b / 2 + lc : b;
  if (measuring_) return width;

  // The first control above already has its dot from JoinControlToBox.
  for (size_t i = 1; i < above.size(); ++i) Put(WireRow(above[i]), k, glyph::kControl);
  std::vector<uint64_t> used = above;
  used.insert(used.end(), below.begin(), below.end());
  used.push_back(t);
  DrawIdleWires(used, x, x + width);
  if (!below.empty()) {
    Put(BottomRow(t), k, glyph::kTeeDown);
    // Below the box the line runs from its bottom border to the farthest control, crossing the
    // nearer ones, and each gets a dot.
    PutColumn(k, BottomRow(t) + 1, TopRow(below.back()), glyph::kVertical);
    for (uint64_t c : below) Put(WireRow(c), k, glyph::kControl);
  }
  if (!above.empty()) {
    // This line starts at the topmost control's wire row and so covers its dot, which is why every
    // dot above is put again afterwards.
    PutColumn(k, WireRow(above.front()), TopRow(t) - 1, glyph::kVertical);
    Put(TopRow(t), k, glyph::kTeeUp);
    for (uint64_t c : above) Put(WireRow(c), k, glyph::kControl);
  }
  if (record.conditioned) {
    // The condition's line starts from the lowest gate row: the farthest control below, else the
    // box's bottom border as a tee.
    int64_t start = 0;
    if (!below.empty()) {
      start = BottomRow(below.back());
      Put(start, k, glyph::kVertical);
    } else {
      start = BottomRow(t);
      Put(start, k, glyph::kTeeDown);
    }
    PutText(LastRow(), k, condition);
    // Every wire of the gate continues from the box's right edge to the full width.
    for (uint64_t wire : used) PutRun(WireRow(wire), x + b, x + width, glyph::kWire);
    PutColumn(k, start + 1, ClassicalRow() - 1, glyph::kVertical);
    Put(ClassicalRow(), k, glyph::kConditionJoin);
  }
  return width;
}

}  // namespace taviron
