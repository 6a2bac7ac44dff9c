/*
 * Checks the character source through a QasmReading that ReadFromText points at a text. It covers
 * the delimiter table against the token kinds, the counters as characters and tokens are read and
 * put back, reads past the end, a rewind, and register lookups. Position and EXPECT_POSITION
 * compare both counters of the active input at once. A second ReadFromText on the same reading
 * starts the counters at zero again.
 */
#include <gtest/gtest.h>

#include <utility>

#include "qasm/qasm_character_source.h"
#include "qasm/qasm_reading.h"
#include "qasm/testing/reader_fixture.h"

namespace taviron {

namespace {

struct Position {
  uint64_t line;
  uint64_t column;
};

// The counters of the string input, which ReadFromText makes the active one.
Position StringPosition(const QasmReading& reading) {
  return {reading.source().line(), reading.source().column()};
}

// The do-while(0) wrapper makes the two checks one statement that takes a trailing semicolon, even
// inside an unbraced if.
#define EXPECT_POSITION(reading, expected_line, expected_column)   \
  do {                                                              \
    EXPECT_EQ(StringPosition(reading).line, expected_line);         \
    EXPECT_EQ(StringPosition(reading).column, expected_column);     \
  } while (0)

TEST(QasmReaderStreamTest, NewReaderState) {
  // A fresh reading is set to read a file that is not open, so the file counters are the active
  // ones.
  const QasmReading reading;
  EXPECT_FALSE(reading.declarations().version_seen());
  EXPECT_FALSE(reading.declarations().qelib1_included());
  EXPECT_TRUE(reading.source().reading_file());
  EXPECT_FALSE(reading.source().IsFileOpen());
  EXPECT_EQ(reading.error_code(), QasmErrorCode::NO_ERROR);
  // Tab, CR, LF, blank, then the 32 printable non-alphanumerics in order.
  const std::string& delimiters = QasmCharacterSource::Delimiters();
  // The size is the 4 whitespace characters plus the 32 printable ones; asserting it first keeps
  // the index checks below inside the string.
  ASSERT_EQ(delimiters.size(), 36u);
  EXPECT_EQ(delimiters.substr(0, 4), "\t\r\n ");
  EXPECT_EQ(delimiters.substr(4, 3), "!\"#");
  // The 15 characters from '!' to '/' fill positions 4 to 18, so ':' is at 19; 7 more put '[' at
  // 26, and 6 more put '{' at 32.
  EXPECT_EQ(delimiters[19], ':');
  EXPECT_EQ(delimiters[26], '[');
  EXPECT_EQ(delimiters[32], '{');
  EXPECT_EQ(delimiters[35], '~');
  EXPECT_EQ(delimiters, "\t\r\n !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
  // Each delimiter kind names the character at its position.
  using Kind = QasmTokenKind;
  const std::pair<Kind, char> kinds[] = {
      {Kind::TAB, '\t'},          {Kind::CARRIAGE_RETURN, '\r'}, {Kind::NEWLINE, '\n'},
      {Kind::BLANK, ' '},         {Kind::EXCLAMATION, '!'},     {Kind::QUOTE, '"'},
      {Kind::HASH, '#'},          {Kind::DOLLAR, '$'},          {Kind::PERCENT, '%'},
      {Kind::AMPERSAND, '&'},     {Kind::APOSTROPHE, '\''},     {Kind::LEFT_PAREN, '('},
      {Kind::RIGHT_PAREN, ')'},   {Kind::STAR, '*'},            {Kind::PLUS, '+'},
      {Kind::COMMA, ','},         {Kind::MINUS, '-'},           {Kind::FULL_STOP, '.'},
      {Kind::SLASH, '/'},         {Kind::COLON, ':'},           {Kind::SEMICOLON, ';'},
      {Kind::LESS, '<'},          {Kind::EQUALS, '='},          {Kind::GREATER, '>'},
      {Kind::QUESTION, '?'},      {Kind::AT, '@'},              {Kind::LEFT_BRACKET, '['},
      {Kind::BACKSLASH, '\\'},   {Kind::RIGHT_BRACKET, ']'},   {Kind::CARET, '^'},
      {Kind::UNDERSCORE, '_'},    {Kind::BACKQUOTE, '`'},       {Kind::LEFT_BRACE, '{'},
      {Kind::BAR, '|'},           {Kind::RIGHT_BRACE, '}'},     {Kind::TILDE, '~'}};
  for (const auto& [kind, character] : kinds) {
    // Each kind's numeric value indexes the table, so this fails as soon as a kind leaves its
    // delimiter's position; the kind is streamed into the failure message.
    EXPECT_EQ(delimiters[static_cast<size_t>(kind)], character) << kind;
  }
}

TEST(QasmReaderStreamTest, ReadCountsLinesAndColumns) {
  QasmReading reading;
  ReadFromText(reading, "ab\ncd");
  const Position expected[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {1, 3}};
  const char characters[] = "ab\ncd";
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(reading.source().ReadChar(), characters[k]);
    EXPECT_POSITION(reading, expected[k].line, expected[k].column);
  }
  // Putting 'd' back takes the column from 3 to 2 and clears the last character to 0; the same 'd'
  // is read next.
  reading.source().UnreadChar();
  EXPECT_POSITION(reading, 1u, 2u);
  EXPECT_EQ(reading.source().last_char(), 0);
  EXPECT_EQ(reading.source().ReadChar(), 'd');
}

TEST(QasmReaderStreamTest, UnreadWordAndNewlineTokens) {
  QasmReading reading;
  ReadFromText(reading, "abc x");
  const QasmToken word = reading.tokens().ScanToken(false);
  EXPECT_EQ(word.text, "abc");
  EXPECT_POSITION(reading, 0u, 3u);
  reading.source().UnreadToken(word);
  EXPECT_POSITION(reading, 0u, 0u);
  EXPECT_EQ(reading.source().ReadChar(), 'a');

  ReadFromText(reading, "abc\nx");
  reading.tokens().ScanToken(false);
  const QasmToken newline = reading.tokens().ScanToken(false);
  ASSERT_EQ(newline.kind, QasmTokenKind::NEWLINE);
  EXPECT_POSITION(reading, 1u, 1u);
  reading.source().UnreadToken(newline);
  EXPECT_POSITION(reading, 0u, 0u);
  EXPECT_EQ(reading.source().ReadChar(), '\n');
  EXPECT_POSITION(reading, 1u, 1u);
}

TEST(QasmReaderStreamTest, EndOfInputStaysAtTheEnd) {
  QasmReading reading;
  ReadFromText(reading, "a");
  EXPECT_EQ(reading.source().ReadChar(), 'a');
  EXPECT_EQ(reading.source().ReadChar(), -1);
  EXPECT_EQ(reading.source().ReadChar(), -1);
  // 'a' is at column 1, and the two end-of-file reads count as 2 and 3.
  EXPECT_POSITION(reading, 0u, 3u);
  // Putting an end-of-file read back moves only the column; nothing returns to the text, so the
  // next read is end-of-file again.
  reading.source().UnreadChar();
  EXPECT_POSITION(reading, 0u, 2u);
  EXPECT_EQ(reading.source().ReadChar(), -1);
  // A rewind reads it from its start again.
  reading.source().Rewind();
  EXPECT_POSITION(reading, 0u, 0u);
  EXPECT_EQ(reading.source().ReadChar(), 'a');
}

TEST(QasmReaderStreamTest, TokensReadUpToTheEndArePutBack) {
  // The scanner reads past the end to end the last word, and to see what
  // follows a slash; the token is still put back and read again.
  QasmReading reading;
  // For "qreg" the word ends at column 2 + 4 = 6, putting it back leaves 2, and the end-of-input
  // token after reading it again leaves 7, since its end-of-file read counts; for "/" these are 3,
  // 2 and 4.
  for (const std::string last : {"qreg", "/"}) {
    ReadFromText(reading, "x " + last);
    EXPECT_EQ(reading.tokens().NextToken(false).kind, QasmTokenKind::KW_X);
    const QasmToken token = reading.tokens().NextToken(false);
    EXPECT_EQ(token.text, last);
    EXPECT_POSITION(reading, 0u, 2u + last.size());
    reading.tokens().UnreadToken(token);
    EXPECT_POSITION(reading, 0u, 2u);
    EXPECT_EQ(reading.tokens().NextToken(false).text, last);
    EXPECT_EQ(reading.tokens().NextToken(false).kind, QasmTokenKind::END_OF_INPUT);
    EXPECT_POSITION(reading, 0u, 3u + last.size());
  }
  // A read past the end put back takes nothing back from the text.
  ReadFromText(reading, "ab");
  EXPECT_EQ(reading.source().ReadChar(), 'a');
  EXPECT_EQ(reading.source().ReadChar(), 'b');
  EXPECT_EQ(reading.source().ReadChar(), -1);
  reading.source().UnreadChar();
  EXPECT_EQ(reading.source().ReadChar(), -1);
  EXPECT_POSITION(reading, 0u, 3u);
}

TEST(QasmReaderStreamTest, PutBackAcrossALineFeedStopsTheColumnAtZero) {
  // The word "rr" ends at a line feed, which is read and put back (column
  // 1); putting the word back then cannot take the column below zero.
  QasmReading reading;
  ReadFromText(reading, "rr\n");
  const QasmToken word = reading.tokens().ScanToken(false);
  EXPECT_POSITION(reading, 0u, 1u);
  reading.source().UnreadToken(word);
  EXPECT_POSITION(reading, 0u, 0u);
  EXPECT_EQ(LoadsFailure("qreg q[1];\nh rr\n"),
            "Error Invalid parameter in line 2 at 0");
}

TEST(QasmReaderStreamTest, RegisterLookupsAreExactAndPerKind) {
  DeclaredCircuit declared({{"q", 2}}, {{"c", 2}});
  const QasmDeclarations& declarations = declared.reading.declarations();
  EXPECT_TRUE(declarations.IsQuantumRegister("q"));
  // Lookups match the name exactly, case included, and only among registers of their own kind.
  EXPECT_FALSE(declarations.IsQuantumRegister("Q"));
  EXPECT_FALSE(declarations.IsQuantumRegister("c"));
  EXPECT_TRUE(declarations.IsClassicalRegister("c"));
  EXPECT_FALSE(declarations.IsClassicalRegister("q"));
}

}  // namespace

}  // namespace taviron
