/*
 * Gives tests read access to a finished TextCanvas's private geometry: its rows, column count,
 * label width, end column and fold breaks. Each static accessor reads one field without changing
 * the canvas.
 */
#ifndef TAVIRON_DRAWER_TESTING_CANVAS_PROBE_H
#define TAVIRON_DRAWER_TESTING_CANVAS_PROBE_H

#include <cstdint>
#include <string>
#include <vector>

#include "drawer/text_canvas.h"

namespace taviron {

namespace drawer_testing {

// The geometry of a finished canvas, for the tests.
class CanvasProbe {
 public:
  static const std::vector<std::u16string>& Rows(const TextCanvas& canvas) { return canvas.rows_; }
  static uint64_t ColumnCount(const TextCanvas& canvas) { return canvas.column_count_; }
  static uint64_t LabelWidth(const TextCanvas& canvas) { return canvas.label_width_; }
  static uint64_t EndColumn(const TextCanvas& canvas) { return canvas.end_column_; }
  // Holds each column where the drawing pass folded, followed by the end column appended by the
  // constructor.
  static const std::vector<uint64_t>& FoldBreaks(const TextCanvas& canvas) {
    return canvas.fold_breaks_;
  }
};

}  // namespace drawer_testing

}  // namespace taviron

#endif
