// OString and List<OString> operations driven by the input, each checked
// against a plain model of what the operation promises: a string is "no
// text" or a byte string; a list is a sequence with one cursor that is
// unset or on an element.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/olist.h"
#include "foundation/ostring.h"

namespace {

using Text = std::optional<std::string>;

// Hands out the fuzz bytes one by one from a buffer it does not own, which must outlive it.
// Reading past the end gives 0 and never fails, so an operation cut short by the end of the input
// still runs. Both drivers loop until empty(), and each round takes at least its operation byte,
// so they end.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool empty() const { return p_ == end_; }
  uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  // A short text without NUL bytes, or absent.
  std::optional<std::string> CString() {
    // The first byte is 0xFF for absent, else its low four bits are the length: 0x23 takes three
    // bytes. NUL bytes are consumed but dropped, so the text may come out shorter. At the end of
    // the input Byte() gives 0, which makes an empty text and not an absent one.
    const uint8_t n = Byte();
    if (n == 0xFF) return std::nullopt;
    std::string s;
    for (int i = 0; i < (n & 15) && p_ != end_; ++i) {
      const char c = static_cast<char>(*p_++);
      if (c) s += c;
    }
    return s;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// The pointer belongs to t and holds only while t lives unchanged; absent text becomes null.
const char* Ptr(const Text& t) { return t ? t->c_str() : nullptr; }

// Absent and empty are kept apart: absent needs a null text() and length 0, while an empty model
// needs a pointer that is not null.
void Same(const OString& s, const Text& model) {
  if (!model) {
    if (s.text() != nullptr || s.length() != 0) abort();
    return;
  }
  if (s.text() == nullptr || s.length() != model->size()) abort();
  if (memcmp(s.text(), model->data(), model->size()) != 0) abort();
}

// Brings a comparison result of any size down to -1, 0 or 1, so that only its direction is
// compared.
int Sign(int v) { return (v > 0) - (v < 0); }

// Absent text compares as the empty text; bytes compare unsigned.
int ModelCompare(const Text& a, const Text& b) {
  const std::string l = a.value_or(""), r = b.value_or("");
  // The common prefix decides first, and on a tie the longer text is greater: "ab" against "abc"
  // gives 0 - 1 = -1.
  const int c = memcmp(l.data(), r.data(), std::min(l.size(), r.size()));
  if (c) return Sign(c);
  return Sign(static_cast<int>(l.size() > r.size()) - static_cast<int>(l.size() < r.size()));
}

void ModelReplace(Text& t, const char* search, const char* replacement) {
  // An empty search text has to leave here, since it would match without moving from forward and
  // the loop would not end.
  if (!t || !search || !*search || !replacement) return;
  std::string out;
  const std::string s = search;
  size_t from = 0;
  // Goes left to right over the old text and never searches what it has put in: "aaa" with "aa"
  // replaced by "b" matches at 0, goes on from 2 and ends as "ba". t is assigned only after the
  // last search.
  for (size_t hit; (hit = t->find(s, from)) != std::string::npos; from = hit + s.size()) {
    out.append(*t, from, hit - from);
    out += replacement;
  }
  out.append(*t, from, std::string::npos);
  *t = out;
}

// which names the argument that fits fmt: 0 for the long, 1 for the unsigned long, 2 for the
// double with 15 significant digits. It must be one of these, as nothing else fills buf.
std::string Number(const char* fmt, double d, long l, unsigned long u, int which) {
  char buf[64];
  if (which == 0) snprintf(buf, sizeof buf, fmt, l);
  if (which == 1) snprintf(buf, sizeof buf, fmt, u);
  if (which == 2) snprintf(buf, sizeof buf, fmt, 15, d);
  return buf;
}

// Runs each operation on an OString and on its model, then compares the two. Three strings are
// enough for operations between different strings and of a string with itself.
void StringOps(Input& in) {
  OString strings[3];
  Text model[3];
  while (!in.empty()) {
    const uint8_t op = in.Byte();
    const int a = op % 3;
    const int b = (op / 3) % 3;
    OString& s = strings[a];
    Text& m = model[a];
    // One byte picks target, partner and operation. For example 31 gives a = 1, b = 1 and case 3,
    // which appends strings[1] to itself.
    switch ((op / 9) % 14) {
      case 0: {
        const Text t = in.CString();
        s.assign(Ptr(t));
        m = t;
        break;
      }
      case 1: {
        const Text t = in.CString();
        s.append(Ptr(t));
        // Appending to absent text leaves it absent, and appending absent text changes nothing.
        if (m && t) *m += *t;
        break;
      }
      case 2:  // from another string, itself included
        s = strings[b];
        m = model[b];
        break;
      case 3:
        s += strings[b];
        if (m && model[b]) {
          const std::string add = *model[b];
          *m += add;
        }
        break;
      case 4: {
        const Text search = in.CString();
        const Text replacement = in.CString();
        s.replaceAll(Ptr(search), Ptr(replacement));
        ModelReplace(m, Ptr(search), Ptr(replacement));
        break;
      }
      case 5: {  // the replacement lies in the string's own block
        // The offset below is taken modulo the size, so there must be at least one character.
        if (!m || m->empty()) break;
        const Text search = in.CString();
        const size_t offset = in.Byte() % m->size();
        // The expected replacement is the tail as it was before the call, even though s changes
        // the block that holds it. With "abcab", offset 3 and search "c", the replacement is "ab"
        // and the result "ababab".
        const std::string replacement = m->substr(offset);
        s.replaceAll(Ptr(search), s.text() + offset);
        ModelReplace(m, Ptr(search), replacement.c_str());
        break;
      }
      case 6: {
        const char c = static_cast<char>(in.Byte());
        switch (in.Byte() % 4) {
          case 0:
            s.stripTrailing(c);
            // A NUL as c changes nothing in any of the four cases. If the text is all c,
            // find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is erased.
            if (m && c) m->erase(m->find_last_not_of(c) + 1);
            break;
          case 1:
            s.stripLeading(c);
            if (m && c) m->erase(0, std::min(m->find_first_not_of(c), m->size()));
            break;
          case 2:
            s.keepAfterFirst(c);
            // Without a match the text stays whole, here and in keepBeforeLast. With ':' the text
            // "a:b:c" becomes "b:c" here and "a:b" there.
            if (m && c && m->find(c) != std::string::npos) *m = m->substr(m->find(c) + 1);
            break;
          default:
            s.keepBeforeLast(c);
            if (m && c && m->rfind(c) != std::string::npos) m->resize(m->rfind(c));
            break;
        }
        break;
      }
      case 7: {
        long n = 0;
        // Eight bytes, highest first, with zeros for those the input lacks. The shift is done
        // unsigned because shifting a negative long left is not defined in every C++ standard.
        for (int i = 0; i < 8; ++i) n = static_cast<long>((static_cast<unsigned long>(n) << 8) | in.Byte());
        switch (in.Byte() % 6) {
          case 0:
            s = n;
            m = Number("%ld", 0, n, 0, 0);
            break;
          case 1:
            s = static_cast<unsigned long>(n);
            m = Number("%lu", 0, 0, static_cast<unsigned long>(n), 1);
            break;
          case 2: {
            double d;
            // Takes the bits as they are, so infinities, NaNs and denormals get formatted too.
            // This needs a long as wide as a double.
            memcpy(&d, &n, sizeof d);
            s = d;
            m = Number("%.*g", d, 0, 0, 2);
            break;
          }
          case 3:
            s += n;
            // Assigning a number gives even an absent string a text, but appending one leaves it
            // absent.
            if (m) *m += Number("%ld", 0, n, 0, 0);
            break;
          case 4:
            s += static_cast<int>(n);
            if (m) *m += Number("%ld", 0, static_cast<int>(n), 0, 0);
            break;
          default:
            s += static_cast<unsigned int>(n);
            if (m) *m += Number("%lu", 0, 0, static_cast<unsigned int>(n), 1);
            break;
        }
        break;
      }
      case 8: {
        const int got = Sign(OString::compare(s, strings[b]));
        if (got != ModelCompare(m, model[b])) abort();
        // The operators must agree with compare(), both between two strings and, below, against a
        // plain pointer that may be null.
        if ((s == strings[b]) != (got == 0) || (s < strings[b]) != (got < 0) ||
            (s >= strings[b]) != (got >= 0)) {
          abort();
        }
        const Text t = in.CString();
        const int withText = Sign(ModelCompare(m, t));
        if ((s == Ptr(t)) != (withText == 0) || (s > Ptr(t)) != (withText > 0)) abort();
        break;
      }
      case 9: {  // copies are deep
        OString copy(s);
        OString fromPointer(&s);
        Same(copy, m);
        Same(fromPointer, m);
        if (copy.text() && copy.text() == s.text()) abort();
        break;
      }
      case 10: {
        // Sizes run from -8 to 247. Zero and negative ones must still give an empty text and not
        // an absent one.
        const int size = in.Byte() - 8;
        OString sized(size);
        if (!sized.text() || sized.length() != 0) abort();
        // The block holds size characters and the terminator.
        if (size > 0) {
          memset(sized.text(), 'z', static_cast<size_t>(size));
          sized.text()[size] = '\0';
          if (sized.length() != static_cast<size_t>(size)) abort();
        }
        break;
      }
      case 11: {  // stream insertion and extraction
        std::ostringstream out;
        out << s;
        if (out.str() != m.value_or("")) abort();
        const Text words = in.CString();
        std::istringstream input(words.value_or(""));
        input >> s;
        std::istringstream reference(words.value_or(""));
        std::string word;
        // When the stream holds no word, the extraction must leave s as it was, so the model is
        // left alone as well.
        if (reference >> word) m = word.substr(0, 259);
        break;
      }
      case 12:
        s = &strings[b];
        m = model[b];
        break;
      default:
        s = static_cast<const OString*>(nullptr);  // absent: unchanged
        break;
    }
    Same(s, m);
    // Appending a string to itself doubles it: keep the texts small, so
    // the run measures the library and not the copying of megabytes.
    if (m && m->size() > 4096) {
      // Both sides are reset together, or the next check would fail. The larger text has already
      // been compared by then.
      s.assign(nullptr);
      m.reset();
    }
  }
}

// ---- Lists ---------------------------------------------------------------

struct ListModel {
  // The addresses are kept to check identity and order, the texts to check content. Both vectors
  // share one index, so every insertion and removal must change both.
  std::vector<OString*> items;  // element pointers, in order
  std::vector<Text> texts;
  int cursor = -1;              // index, or -1 unset
};

// Walks forward and checks each back link against the node just left, which covers both
// directions. Testing i before indexing also stops the walk if the list is longer than the model
// or runs in a circle.
void SameList(List<OString>& list, const ListModel& m) {
  if (list.count() != static_cast<int>(m.items.size())) abort();
  if (list.isEmpty() != m.items.empty()) abort();
  size_t i = 0;
  OListNode* previous = nullptr;
  for (OListNode* n = list.firstNode(); n; n = n->next, ++i) {
    if (i >= m.items.size() || n->element != m.items[i] || n->previous != previous) abort();
    Same(*static_cast<OString*>(n->element), m.texts[i]);
    previous = n;
  }
  if (i != m.items.size() || list.lastNode() != previous) abort();
  OListNode* cursor = list.currentNode();
  if (m.cursor < 0) {
    if (cursor) abort();
  } else if (!cursor || cursor->element != m.items[static_cast<size_t>(m.cursor)]) {
    abort();
  }
}

// Compares by address, so an equal text in another element does not pass. A negative index stands
// for an expected null.
void Expect(OString* got, const ListModel& m, int index) {
  if (index < 0) {
    if (got) abort();
  } else if (got != m.items[static_cast<size_t>(index)]) {
    abort();
  }
}

void ListOps(Input& in) {
  List<OString> list;
  ListModel m;
  while (!in.empty()) {
    const uint8_t op = in.Byte();
    // The count before the operation; the cases below work out the expected cursor and result from
    // it.
    const int size = static_cast<int>(m.items.size());
    switch (op % 14) {
      case 0: {  // += copy
        const Text t = in.CString();
        const OString item(Ptr(t));
        list += item;
        // The list stores its own copy of item, so the address of the new element can only be
        // learned from the list.
        m.items.push_back(static_cast<OString*>(list.lastNode()->element));
        m.texts.push_back(t);
        // Appending to an empty list sets the cursor on the new element, whereas addFirst below
        // leaves an unset cursor unset.
        if (size == 0) m.cursor = 0;
        break;
      }
      case 1: {  // addFirst of a heap string the list then owns
        const Text t = in.CString();
        OString* item = new OString(Ptr(t));
        list.addFirst(item);
        m.items.insert(m.items.begin(), item);
        m.texts.insert(m.texts.begin(), t);
        if (m.cursor >= 0) ++m.cursor;
        break;
      }
      case 2: {
        OString* got = list.first();
        if (size) m.cursor = 0;
        Expect(got, m, size ? 0 : -1);
        break;
      }
      case 3: {
        OString* got = list.last();
        if (size) m.cursor = size - 1;
        Expect(got, m, size ? size - 1 : -1);
        break;
      }
      case 4: {
        OString* got = list.next();
        int want = -1;
        if (size) {
          // An unset cursor starts at the first element. On the last one next() gives null and the
          // cursor stays; previous() mirrors this from the other end.
          if (m.cursor < 0) {
            want = m.cursor = 0;
          } else if (m.cursor + 1 < size) {
            want = ++m.cursor;
          }
        }
        Expect(got, m, want);
        break;
      }
      case 5: {
        OString* got = list.previous();
        int want = -1;
        if (size) {
          if (m.cursor < 0) {
            want = m.cursor = size - 1;
          } else if (m.cursor > 0) {
            want = --m.cursor;
          }
        }
        Expect(got, m, want);
        break;
      }
      case 6: {
        const unsigned n = in.Byte() % 12;
        OString* got = list.elementAt(n);
        int want = -1;
        // Positions count from 1. 0 gives null and 1 gives the first element, both without moving
        // the cursor. From 2 on the cursor moves, stopping at the last element: with three
        // elements, position 5 gives null and leaves the cursor on index 2.
        if (size && n == 1) {
          want = 0;
        } else if (size && n >= 2) {
          m.cursor = std::min(static_cast<int>(n), size) - 1;
          want = static_cast<int>(n) <= size ? static_cast<int>(n) - 1 : -1;
        }
        Expect(got, m, want);
        break;
      }
      case 7:
      case 8: {  // remove (the caller keeps the element) or removeAndDestroy
        if (!size) {
          list.removeAndDestroy(nullptr);
          break;
        }
        const int k = in.Byte() % size;
        OString* e = m.items[static_cast<size_t>(k)];
        // remove() only unlinks, so the element must be deleted here; removeAndDestroy() frees it
        // itself, and a second delete would be an error.
        if (op % 14 == 7) {
          list.remove(e);
          delete e;
        } else {
          list.removeAndDestroy(e);
        }
        // A cursor on the removed element steps back to the one before, or to the new first if
        // there was none before. One further on keeps its element: with the cursor on 2 of four,
        // removing 2 or 0 gives 1, and removing 3 leaves 2.
        if (m.cursor == k) m.cursor = k > 0 ? k - 1 : (size > 1 ? 0 : -1);
        else if (m.cursor > k) --m.cursor;
        m.items.erase(m.items.begin() + k);
        m.texts.erase(m.texts.begin() + k);
        if (m.items.empty()) m.cursor = -1;
        break;
      }
      case 9: {  // insertAfter an element, none, or one not held
        const Text t = in.CString();
        OString* item = new OString(Ptr(t));
        const uint8_t which = in.Byte();
        OString stranger;
        const OString* x = nullptr;
        int at = -1;  // insert before index at+1
        if (which % 3 == 1 && size) {
          at = which % size;
          x = m.items[static_cast<size_t>(at)];
        } else if (which % 3 == 2) {
          x = &stranger;
        }
        list.insertAfter(x, item);
        int pos;
        // In an empty list every x leads to position 0. Otherwise null inserts at the front, an
        // element not held appends, and a held one puts the item right behind it.
        if (!x || !size) {
          pos = 0;  // addFirst
        } else if (x == &stranger) {
          pos = size;  // addLast
        } else {
          pos = at + 1;
        }
        m.items.insert(m.items.begin() + pos, item);
        m.texts.insert(m.texts.begin() + pos, t);
        // Inserting never moves the cursor off its element.
        if (m.cursor >= pos) ++m.cursor;
        break;
      }
      case 10: {
        const int k = size ? in.Byte() % size : 0;
        OString stranger;
        if (size && list.find(m.items[static_cast<size_t>(k)]) != m.items[static_cast<size_t>(k)]) abort();
        // A new list element can hold the same absent text as stranger, so this also shows that
        // find() goes by address and not by content.
        if (list.find(&stranger) || list.find(nullptr)) abort();
        break;
      }
      case 11:
        list.reset();
        m.cursor = size ? 0 : -1;
        break;
      case 12: {  // an owning copy holds equal texts in new blocks
        OList<OString> copy(list, 1);
        if (copy.count() != size) abort();
        size_t i = 0;
        for (OListNode* n = copy.firstNode(); n; n = n->next, ++i) {
          if (n->element == m.items[i]) abort();
          Same(*static_cast<OString*>(n->element), m.texts[i]);
        }
        // Copying walks the source with its own cursor and leaves it on the last element, so the
        // model has to follow.
        if (size) m.cursor = size - 1;
        break;
      }
      default:
        // Only one byte value in eight empties the list, which gives it room to grow in between.
        if (in.Byte() % 8 == 0) {
          list.clearAndDestroy();
          m = ListModel{};
        }
        break;
    }
    SameList(list, m);
  }
}

}  // namespace

// The low bit of the first byte chooses lists or strings, and the rest is the operation stream:
// the bytes 1, 0, 2, 'A', 'B' append "AB" to a list. Strings, lists and models are built anew in
// each call, so a stored input replays alone. A mismatch ends in abort(), not in the return value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Input in(data + 1, size - 1);
  if (data[0] & 1) {
    ListOps(in);
  } else {
    StringOps(in);
  }
  return 0;
}
