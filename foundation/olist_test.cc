/*
 * Checks through gtest how the linked list moves its cursor, adds, finds and removes nodes, owns
 * or borrows elements, and behaves while a visitor changes it. The ListOfFour fixture builds a
 * fresh borrowing list over four member strings, so results can be compared by address, and its
 * contents() checks links and count whenever a test asks for the text. Tracked counts
 * constructions and destructions to tell copying from borrowing. The visited string and the
 * Tracked statics outlive a single test, so a test that reads them resets them first.
 */
#include "foundation/olist.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A list of a, b, c, d that does not own them, so the tests can ask for
// elements by identity.
class ListOfFour : public ::testing::Test {
protected:
  ListOfFour() {
    list.addLast(&a).addLast(&b).addLast(&c).addLast(&d);
  }
  // Reads the cursor through currentNode(), because asking with first(), next() or elementAt()
  // could move it.
  OString* cursor() const {
    OListNode* n = list.currentNode();
    return n ? static_cast<OString*>(n->element) : nullptr;
  }
  // The elements, walked forwards and backwards over the links; both walks
  // must agree, so a broken back link shows.
  std::string contents() const {
    // The backward walk inserts each text at the front, so it too ends in list order: d, then
    // "cd", "bcd", "abcd".
    std::string forward, backward;
    int nodes = 0;
    for (OListNode* n = list.firstNode(); n; n = n->next, ++nodes)
      forward += static_cast<OString*>(n->element)->text();
    for (OListNode* n = list.lastNode(); n; n = n->previous)
      backward.insert(0, static_cast<OString*>(n->element)->text());
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void and
    // this one returns the text.
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(nodes, list.count());
    return forward;
  }
  // Declared before the list, so the strings are built first and destroyed last, and the borrowed
  // pointers stay valid throughout the list's life. x stays out of the list at the start and
  // serves as the element that is not held.
  OString a{"a"}, b{"b"}, c{"c"}, d{"d"}, x{"x"};
  OList<OString> list{0};
};

TEST(OList, NewListIsEmptyWithCursorUnset) {
  OList<OString> list(0);
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  EXPECT_EQ(list.next(), nullptr);
  EXPECT_EQ(list.previous(), nullptr);
  EXPECT_EQ(list.elementAt(1), nullptr);
  // Asked after the steps above, so it also shows that stepping through an empty list leaves the
  // cursor unset.
  EXPECT_EQ(list.currentNode(), nullptr);
  EXPECT_EQ(list.firstNode(), nullptr);
  EXPECT_EQ(list.lastNode(), nullptr);
}

TEST_F(ListOfFour, StepsStopAtEitherEnd) {
  EXPECT_EQ(list.count(), 4);
  EXPECT_EQ(cursor(), &a) << "the first addLast sets the cursor";
  EXPECT_EQ(list.next(), &b);
  EXPECT_EQ(list.advance(), &c);
  EXPECT_EQ(list.next(), &d);
  // Running off the end returns null but keeps the cursor on d, which is why the following
  // previous() yields c and not d.
  EXPECT_EQ(list.next(), nullptr);
  EXPECT_EQ(cursor(), &d);
  EXPECT_EQ(list.previous(), &c);
  EXPECT_EQ(list.first(), &a);
  EXPECT_EQ(list.previous(), nullptr);
  EXPECT_EQ(cursor(), &a);
  EXPECT_EQ(list.last(), &d);
  ++list;
  EXPECT_EQ(cursor(), &d);

  OString copy("old");
  list.first();
  // getNext steps like next() and also copies the text of the element it reaches. The inequality
  // below compares addresses, not characters, so it proves that copy has a block of its own. At
  // the end nothing is reached, and copy keeps "b".
  EXPECT_EQ(list.getNext(copy), &b);
  EXPECT_STREQ(copy.text(), "b");
  EXPECT_NE(copy.text(), b.text());
  list.last();
  EXPECT_EQ(list.getNext(copy), nullptr);
  EXPECT_STREQ(copy.text(), "b");
}

TEST(OList, AddFirstLeavesTheCursorUnset) {
  OString a("a"), b("b");
  OList<OString> list(0);
  list.addFirst(&a);
  EXPECT_EQ(list.currentNode(), nullptr);
  list.addFirst(&b);
  EXPECT_EQ(list.currentNode(), nullptr);
  EXPECT_EQ(list.first(), &b);

  // With the cursor unset on a filled list, a step lands on the near end.
  OList<OString> other(0);
  other.addFirst(&a).addFirst(&b);
  // The later addFirst goes in front, so the order is b, a and the near end for next() is b.
  EXPECT_EQ(other.next(), &b);
  // The next() above set the cursor, so the list is emptied and refilled to have it unset again.
  // From there previous() starts at the tail, a.
  other.clear();
  other.addFirst(&a).addFirst(&b);
  EXPECT_EQ(other.previous(), &a);
}

TEST_F(ListOfFour, ElementAtCountsFromOne) {
  // Two kinds of miss differ in their effect: position 0 leaves the cursor on b, while position 9
  // runs past the end and leaves it on the last element, d.
  struct {
    unsigned n;
    OString* element;
    OString* cursorAfter;
  } const cases[] = {
      {0, nullptr, &b}, {1, &a, &b}, {2, &b, &b}, {3, &c, &c}, {4, &d, &d}, {9, nullptr, &d},
  };
  for (const auto& t : cases) {
    // Each row starts again from b. Without this, row 9 would begin on d, where row 4 ended, and
    // could not tell a moved cursor from one left alone.
    list.first();
    list.next();  // cursor on b
    EXPECT_EQ(list.elementAt(t.n), t.element) << "n = " << t.n;
    EXPECT_EQ(cursor(), t.cursorAfter) << "n = " << t.n;
  }
}

TEST_F(ListOfFour, RemoveMovesTheCursorOffTheRemovedNode) {
  list.elementAt(3);  // cursor on c
  list.remove(&c);
  EXPECT_EQ(cursor(), &b) << "onto the predecessor";
  EXPECT_EQ(contents(), "abd");

  list.first();
  list.remove(&a);
  EXPECT_EQ(cursor(), &b) << "the first node has no predecessor: onto the follower";
  EXPECT_EQ(contents(), "bd");

  list.remove(&d);
  EXPECT_EQ(cursor(), &b) << "a cursor elsewhere stays";
  EXPECT_EQ(contents(), "b");

  // Neither an element that is not held nor a null pointer matches a node, so the list stays as it
  // was.
  list.remove(&x);
  list.remove(nullptr);
  EXPECT_EQ(contents(), "b");

  // The only node has neither predecessor nor follower, so the cursor becomes unset.
  list.remove(&b);
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.currentNode(), nullptr);
  EXPECT_EQ(list.firstNode(), nullptr);
  EXPECT_EQ(list.lastNode(), nullptr);
  EXPECT_STREQ(a.text(), "a") << "remove does not destroy the element";
}

TEST_F(ListOfFour, SamePointerTwiceGivesTwoNodes) {
  list.addLast(&b);
  EXPECT_EQ(contents(), "abcdb");
  // find and findFromLast return the element, which is &b from either side; only the node searches
  // can tell the second node from the fifth.
  EXPECT_NE(list.findNode(&b), list.findNodeFromLast(&b));
  EXPECT_EQ(list.findNodeFromLast(&b), list.lastNode());
  list.first();
  EXPECT_EQ(list.find(&b), &b);
  EXPECT_EQ(list.findFromLast(&b), &b);
  EXPECT_EQ(cursor(), &a) << "searches leave the cursor alone";
  EXPECT_EQ(list.find(&x), nullptr);
  EXPECT_EQ(list.find(nullptr), nullptr);
  EXPECT_EQ(list.findNode(nullptr), nullptr);

  list.remove(&b);
  EXPECT_EQ(contents(), "acdb") << "only the first node holding b goes";
  EXPECT_EQ(list.find(&b), &b);
}

TEST_F(ListOfFour, InsertAfter) {
  // The position may be given as an element address, which is searched for, or as a node. The
  // casts choose the form, since a bare null pointer would convert to both.
  list.insertAfter(static_cast<const void*>(&b), &x);
  EXPECT_EQ(contents(), "abxcd");
  // These strings are destroyed before the fixture's list, which still holds their addresses; that
  // works only because the list was built with 0 and leaves its elements alone.
  OString y("y"), z("z"), v("v"), w("w");
  list.insertAfter(static_cast<const void*>(&y), &z);  // y is not held: at the end
  EXPECT_EQ(contents(), "abxcdz");
  list.insertAfter(static_cast<const void*>(nullptr), &y);  // absent x: at the front
  EXPECT_EQ(contents(), "yabxcdz");
  list.insertAfter(list.lastNode(), &v);
  EXPECT_EQ(contents(), "yabxcdzv");
  list.insertAfter(static_cast<OListNode*>(nullptr), &w);
  EXPECT_EQ(contents(), "wyabxcdzv");
  list.insertAfter(list.firstNode(), nullptr);
  list.addFirst(nullptr).addLast(nullptr);
  list.add(static_cast<const OString*>(nullptr));
  list += static_cast<const OString*>(nullptr);
  EXPECT_EQ(contents(), "wyabxcdzv") << "absent elements are never stored";
  EXPECT_EQ(cursor(), &a) << "inserting leaves the cursor alone";

  OList<OString> empty(0);
  // The element is not held here either, so b goes to the end, which in an empty list makes it the
  // only node. The cursor stays unset, unlike after addLast.
  empty.insertAfter(static_cast<const void*>(&a), &b);
  EXPECT_EQ(empty.count(), 1);
  EXPECT_EQ(empty.currentNode(), nullptr);
  EXPECT_EQ(empty.first(), &b);
}

// Counts live instances and records the order of destruction.
struct Tracked {
  explicit Tracked(char name) : name(name) { ++live; }
  // Written out because a generated copy constructor would not raise live, while the destructor
  // lowers it for copies too.
  Tracked(const Tracked& other) : name(other.name) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() {
    --live;
    destroyed += name;
  }
  char name;
  static int live;
  static std::string destroyed;
};
int Tracked::live = 0;
std::string Tracked::destroyed;

TEST(OList, OwningListStoresAndDestroysCopies) {
  Tracked::live = 0;
  Tracked::destroyed.clear();
  Tracked p('p'), q('q'), r('r');
  {
    OList<Tracked> owning(1);
    owning.add(p).add(&q);
    owning += r;
    // Three objects of the caller plus three copies, whether added by reference, by pointer or
    // with +=.
    EXPECT_EQ(Tracked::live, 6);
    EXPECT_NE(owning.first(), &p);
    EXPECT_EQ(owning.first()->name, 'p');
    EXPECT_EQ(owning.find(&p), nullptr) << "the list holds copies, not the caller's objects";

    OList<Tracked> copies(owning, 1);
    // Copying with ownership duplicates the three elements, 6 + 3 = 9. The copy made with 0 below
    // shares the elements of its source, so the count stays at 9.
    EXPECT_EQ(Tracked::live, 9);
    EXPECT_EQ(owning.currentNode(), owning.lastNode()) << "copying walks the source to its end";
    OList<Tracked> views(owning, 0);
    EXPECT_EQ(Tracked::live, 9);
    EXPECT_EQ(views.first(), owning.first());
  }
  // The lists go in reverse order of declaration: views destroys nothing, then copies and owning
  // destroy "rqp" each, which takes live from 9 to 3.
  EXPECT_EQ(Tracked::live, 3);
  EXPECT_EQ(Tracked::destroyed, "rqprqp") << "last node first, the caller's objects untouched";

  Tracked::destroyed.clear();
  {
    OList<Tracked> borrowing(0);
    borrowing.add(p).add(q);
    EXPECT_EQ(borrowing.first(), &p);
  }
  EXPECT_EQ(Tracked::destroyed, "") << "a non-owning list leaves its elements alone";

  OList<Tracked> list(0);
  // This list does not own the new objects, so they are freed only by the explicit destroying
  // calls below.
  list.addLast(new Tracked('s')).addLast(new Tracked('t')).addLast(new Tracked('u'));
  Tracked* t = list.elementAt(2);
  list.removeAndDestroy(t);
  EXPECT_EQ(Tracked::destroyed, "t");
  list.clearAndDestroy();
  // After t come the two that remain, again from the last node: u, then s.
  EXPECT_EQ(Tracked::destroyed, "tus") << "clearAndDestroy destroys even without ownership";
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.currentNode(), nullptr);
  EXPECT_EQ(Tracked::live, 3);
}

TEST(OList, OwningStringListKeepsItsOwnCopies) {
  OString mine("mine");
  OList<OString> list(1);
  list.add(mine);
  mine.assign("changed");
  EXPECT_STREQ(list.first()->text(), "mine");
}

std::string visited;
// Returns 1 where the other visitors return 0; the test still expects all four texts, so a nonzero
// result does not end this walk.
int visitConst(const OString* s) {
  visited += s->text();
  return 1;
}
int visitMutable(OString* s) {
  visited += s->text();
  // append replaces the text block inside the OString, not the OString itself, so the address held
  // by the list remains valid.
  s->append("!");
  return 0;
}

struct Upper : OIterator<OString> {
  int apply(OString* s) override {
    // Writes straight into the element's block, so the element must have text that starts with a
    // lower-case letter: "a!" becomes "A!".
    s->text()[0] = char(s->text()[0] - 'a' + 'A');
    return 0;
  }
};
struct Collect : OConstIterator<OString> {
  int apply(const OString* s) override {
    seen += s->text();
    return 0;
  }
  std::string seen;
};

TEST_F(ListOfFour, ForEachFormsAndTheCursor) {
  list.elementAt(2);  // cursor on b

  Collect collect;
  list.forEach(collect);
  EXPECT_EQ(collect.seen, "abcd");
  visited.clear();
  static_cast<const OList<OString>&>(list).forEach(visitConst);
  EXPECT_EQ(visited, "abcd");
  EXPECT_EQ(cursor(), &b) << "the const walks leave the cursor alone";

  visited.clear();
  list.forEach(visitMutable);
  EXPECT_EQ(visited, "abcd");
  EXPECT_STREQ(d.text(), "d!");
  EXPECT_EQ(cursor(), &d);

  // The previous walk left the cursor on d. Moving it to a first lets the final check show that
  // this walk moved it as well.
  list.first();
  Upper upper;
  list.forEach(upper);
  EXPECT_EQ(contents(), "A!B!C!D!");
  EXPECT_EQ(cursor(), &d);

  OList<OString> empty(0);
  empty.forEach(upper);
  EXPECT_EQ(empty.currentNode(), nullptr);
}

// Removes every element it visits from the list it walks.
struct Remover : OIterator<OString>, OConstIterator<OString> {
  // Implements both visitor interfaces, so a caller has to cast to one of them to say which
  // forEach is meant.
  explicit Remover(OList<OString>& list) : list(list) {}
  int apply(OString* s) override {
    // The text is read after the removal, which relies on remove() leaving the element alive.
    list.remove(s);
    seen += s->text();
    return 0;
  }
  int apply(const OString* s) override {
    list.remove(s);
    seen += s->text();
    return 0;
  }
  OList<OString>& list;
  std::string seen;
};

TEST_F(ListOfFour, AVisitorMayRemoveTheElementItVisits) {
  Remover constWalk(list);
  static_cast<const OList<OString>&>(list).forEach(static_cast<OConstIterator<OString>&>(constWalk));
  EXPECT_EQ(constWalk.seen, "abcd");
  EXPECT_TRUE(list.isEmpty());

  // The cursor walk follows the cursor rules of remove: taking out the first
  // node puts the cursor on its follower, which the next step then passes.
  list.addLast(&a).addLast(&b).addLast(&c).addLast(&d);
  Remover cursorWalk(list);
  list.forEach(static_cast<OIterator<OString>&>(cursorWalk));
  // Removing a puts the cursor on b and the step goes to c. Removing c puts it back on b and the
  // step goes to d. So b is never visited and is the one left.
  EXPECT_EQ(cursorWalk.seen, "acd");
  EXPECT_EQ(contents(), "b");
}

TEST(StringList, AddsCopiesAndPrintsTheTexts) {
  List<OString> list;
  EXPECT_EQ(list.ownsElements(), 1);
  OString b("b");
  list += "a";
  // A null character pointer still adds an element, whereas the null OString pointer below adds
  // none: five additions, four elements.
  list += static_cast<const char*>(nullptr);
  list += &b;
  list += static_cast<const OString*>(nullptr);
  list += OString("");
  EXPECT_EQ(list.count(), 4);
  EXPECT_EQ(list.elementAt(2)->text(), nullptr) << "an absent text gives an element without text";
  EXPECT_NE(list.elementAt(3), &b);

  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  list.print();
  // The old buffer must be back before captured is destroyed, or std::cout would keep writing to a
  // buffer that no longer exists.
  std::cout.rdbuf(saved);
  // Four elements give three lines: the one without text prints nothing, not even a line end,
  // while the empty text prints an empty line.
  EXPECT_EQ(captured.str(), "a\nb\n\n");
}

TEST(ClassNames, ListsAndVisitors) {
  OList<int> ints(0);
  OList<OString> strings(0);
  List<OString> list;
  OStringPrinter printer;
  Upper upper;
  Collect collect;
  EXPECT_STREQ(ints.className(), "OList<T>");
  EXPECT_STREQ(strings.className(), "OList<T>");
  EXPECT_STREQ(list.className(), "List<OString>");
  // The qualified call bypasses virtual dispatch and so reaches the base's own answer.
  EXPECT_STREQ(list.OListBase::className(), "OListBase");
  EXPECT_STREQ(printer.className(), "OConstIterator<T>");
  EXPECT_STREQ(collect.className(), "OConstIterator<T>");
  EXPECT_STREQ(upper.className(), "OIterator<T>");
  EXPECT_STREQ(OString().className(), "OString");
}

}  // namespace
