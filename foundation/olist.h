// The library's one container: a doubly linked list of element pointers
// with a single built-in cursor, its typed template, the visitor classes,
// and the owning list of strings.
#ifndef FOUNDATION_OLIST_H
#define FOUNDATION_OLIST_H

#include "foundation/obase.h"
#include "foundation/ostring.h"

// One link of the chain; one heap block per element. Callers may read the
// three fields and walk the chain themselves without moving the cursor.
struct OListNode {
  OListNode* next;      // the following node; none at the end
  OListNode* previous;  // the preceding node; none at the start
  void* element;        // never absent while the node is in a list
};

// The linking, without knowledge of the element type. Elements are compared
// by pointer identity; the same element may sit in several nodes; an absent
// (null) element is never stored.
//
// The cursor is either unset or on a node of this list. It is unset in a new
// list, after clear and clearAndDestroy, after the removal of the last
// remaining element, and after an addFirst (or an insertAfter falling back to
// it) into an empty list. first, last and elementAt with n >= 2 set it;
// addLast into an empty list sets it; next and previous move it and never
// move it off the list; remove moves it off a removed node.
//
// next (previous) while the cursor is unset on a non-empty list behaves like
// first (last).
//
// first, last, next, previous and elementAt are plain operations here: the
// typed versions of OList<T>, which give T*, take their names and are
// virtual there.
class OListBase : public OBase {
public:
  explicit OListBase(int ownsElements);
  // Frees every node that is left, last to first, and asks the heap to give
  // its free memory back to the system. An owning OList<T> has destroyed
  // its elements before this runs.
  ~OListBase() override;
  OListBase(const OListBase&) = delete;
  OListBase& operator=(const OListBase&) = delete;

  const char* className() const override;  // "OListBase"

  virtual void destroyElement(void* element) = 0;

  // Searches leave the cursor alone; none when e is absent or not held.
  virtual void* find(const void* e) const;
  virtual void* findFromLast(const void* e) const;
  virtual OListNode* findNode(const void* e) const;
  virtual OListNode* findNodeFromLast(const void* e) const;
  // destroyElement of every element, whatever ownsElements says; frees the
  // nodes last to first; count 0, cursor unset.
  virtual void clearAndDestroy();
  // Absent e is ignored by every adding operation; each gives the list.
  virtual OListBase& addFirst(void* e);   // cursor untouched
  virtual OListBase& addLast(void* e);    // sets the cursor when it was empty
  // After the first node holding x; absent x or empty list: addFirst; x not
  // held: addLast.
  virtual OListBase& insertAfter(const void* x, void* e);
  // After node; absent node: addFirst; the last node: addLast.
  virtual OListBase& insertAfter(OListNode* node, void* e);
  // Unlinks the first node holding e; the element itself is not destroyed.
  // A cursor on that node moves to its predecessor, or to its follower when
  // it was the first node.
  virtual void remove(const void* e);
  // remove of e, then destroyElement of e; nothing for an absent e or an
  // empty list.
  virtual void removeAndDestroy(void* e);

  void* first();
  void* last();
  void* next();
  void* previous();
  // Counted from 1. n = 0 or empty list: none. n = 1: the first element,
  // cursor untouched. Otherwise first, then next up to n - 1 times: the
  // cursor ends on the n-th node, or the last one when n exceeds count.
  void* elementAt(unsigned int n);

  int count() const { return nodeCount; }
  int ownsElements() const { return owns; }
  bool isEmpty() const { return nodeCount == 0; }
  void reset();   // cursor to the first node (unset when empty)
  void clear();   // frees the nodes only; count 0, cursor unset

protected:
  OListNode* headNode() const { return head; }
  OListNode* cursorNode() const { return cursor; }
  OListNode* tailNode() const { return tail; }
  // Destroys every element through destroyElement when the list owns them;
  // the typed list calls this from its destructor, while it still exists.
  void destroyOwnedElements();

private:
  int owns;
  int nodeCount;
  OListNode* cursor;
  OListNode* head;
  OListNode* tail;
};

// Visitors: derive and give apply a body. apply's result is ignored and a
// visit never stops early.
template <class T>
class OIterator : public OBase {
public:
  const char* className() const override { return "OIterator<T>"; }
  virtual int apply(T* element) = 0;
};

template <class T>
class OConstIterator : public OBase {
public:
  const char* className() const override { return "OConstIterator<T>"; }
  virtual int apply(const T* element) = 0;
};

// The typed list. An owning list (ownsElements nonzero) stores heap copies
// made with T's copy construction and deletes them as T; a non-owning list
// stores the addresses it is given.
template <class T>
class OList : public OListBase {
public:
  using ConstFunction = int (*)(const T*);
  using Function = int (*)(T*);

  explicit OList(int ownsElements) : OListBase(ownsElements) {}
  // An empty list with the given flag, then every element of other, visited
  // with other's first and next (leaving other's cursor on its last node),
  // added with add.
  OList(OList<T>& other, int ownsElements) : OListBase(ownsElements) {
    for (T* e = other.first(); e; e = other.next()) add(e);
  }
  ~OList() override { destroyOwnedElements(); }

  const char* className() const override { return "OList<T>"; }
  void destroyElement(void* element) override { delete static_cast<T*>(element); }

  virtual T* first() { return static_cast<T*>(OListBase::first()); }
  virtual T* last() { return static_cast<T*>(OListBase::last()); }
  virtual T* next() { return static_cast<T*>(OListBase::next()); }
  virtual T* advance() { return static_cast<T*>(OListBase::next()); }  // as next
  virtual T* find(const T* e) const { return static_cast<T*>(OListBase::find(e)); }
  virtual T* previous() { return static_cast<T*>(OListBase::previous()); }
  virtual T* findFromLast(const T* e) const {
    return static_cast<T*>(OListBase::findFromLast(e));
  }
  virtual T* elementAt(unsigned int n) { return static_cast<T*>(OListBase::elementAt(n)); }
  virtual OListNode* firstNode() const { return headNode(); }
  virtual OListNode* currentNode() const { return cursorNode(); }
  virtual OListNode* lastNode() const { return tailNode(); }
  virtual OListNode* findNode(const T* e) const { return OListBase::findNode(e); }
  virtual OListNode* findNodeFromLast(const T* e) const {
    return OListBase::findNodeFromLast(e);
  }
  virtual OList<T>& operator+=(const T* item) {  // absent item ignored
    if (item) add(item);
    return *this;
  }
  virtual OList<T>& operator+=(const T& item) { return add(item); }
  // next; when that gave an element, item is assigned a copy of it.
  virtual T* getNext(T& item) {
    T* e = next();
    if (e) item = *e;
    return e;
  }
  virtual OList<T>& operator++() {  // next
    next();
    return *this;
  }
  virtual OList<T>& add(const T& item) {
    if (ownsElements())
      addLast(new T(item));
    else
      addLast(const_cast<T*>(&item));
    return *this;
  }
  // An absent item is ignored, also in an owning list.
  virtual OList<T>& add(const T* item) {
    if (item) add(*item);
    return *this;
  }
  // The const forms walk the links from the first node to the last and leave
  // the cursor alone.
  // The follower is taken before the call, so the visited node may go.
  virtual void forEach(ConstFunction function) const {
    for (OListNode *n = headNode(), *follower; n; n = follower) {
      follower = n->next;
      function(static_cast<const T*>(n->element));
    }
  }
  virtual void forEach(OConstIterator<T>& visitor) const {
    for (OListNode *n = headNode(), *follower; n; n = follower) {
      follower = n->next;
      visitor.apply(static_cast<const T*>(n->element));
    }
  }
  // The other forms walk with first and next: the cursor ends on the last
  // node (unchanged when the list is empty). A visited element may be
  // removed; the walk then goes on from where remove left the cursor (after
  // removing the first node that is its follower, which is passed over).
  virtual void forEach(Function function) {
    for (T* e = first(); e; e = next()) function(e);
  }
  virtual void forEach(OIterator<T>& visitor) {
    for (T* e = first(); e; e = next()) visitor.apply(e);
  }
};

// Writes one string's text and a line end to standard output and flushes;
// a string without text is passed over.
class OStringPrinter : public OConstIterator<OString> {
public:
  int apply(const OString* element) override;
};

template <class T>
class List;

// The owning list of strings used for arguments and file names.
template <>
class List<OString> : public OList<OString> {
public:
  List();
  ~List() override;

  const char* className() const override;  // "List<OString>"

  // Each stores its own copy; the pointer form ignores an absent pointer.
  List<OString>& operator+=(const OString& item) override;
  List<OString>& operator+=(const OString* item) override;
  // A string made from s, without text when s is absent.
  List<OString>& operator+=(const char* s);

  // Every element that has text, followed by a line end, to standard
  // output, flushed; elements without text are passed over.
  virtual void print() const;

private:
  mutable OStringPrinter printer;
};

#endif
