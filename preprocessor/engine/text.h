// Text routines that all of scrivel uses. They understand double-byte
// character sets: a lead byte (by the table in run.vectors) and the byte
// after it form one unit, and a trail byte is never taken for a quote, a
// separator, a reference character or the start of a match.
#ifndef SCRIVEL_ENGINE_TEXT_H
#define SCRIVEL_ENGINE_TEXT_H

#include <string>

namespace scrivel {

// 1 if the byte lies in a range of the lead-byte table, else 0.
int IsDBCSChar(unsigned char c);

// The standard search's contract, but a match must begin at the start of a
// unit. Used in place of the standard routine for every search in scrivel.
const char* strstr(const char* text, const char* pattern);
char* strstr(char* text, const char* pattern);

// Removes the leading white space (blank, tab, LF, CR, double-byte blank).
void RemoveWhiteSpace(char* text);
void RemoveWhiteSpace(std::string& text);

// The first white-space unit, or nullptr.
const char* FindNextWhiteSpace(const char* text);
char* FindNextWhiteSpace(char* text);

// Results of GetNextToken.
enum : int {
  kNoToken = 0,
  kPlainToken = 1,
  kQuotedToken = 2,    // a quote opened somewhere in the token
  kOperatorToken = 3,  // one of + - * / ( )
};

// Starts tokenizing `text` (which is copied; the caller's text never
// changes), or continues the last text when `text` is nullptr. The token
// goes to `out`. One shared state for the whole run (see RunState).
int GetNextToken(const char* text, std::string& out);

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_TEXT_H
