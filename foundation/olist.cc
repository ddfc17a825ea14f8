/*
 * Links, searches and unlinks the nodes of a doubly linked list, and moves its single cursor. Each
 * change keeps head, tail, count and cursor in agreement, so an empty list has all three pointers
 * null. Searches go through the node-finding calls, and insertions at either end are left to
 * addFirst and addLast. The string list at the end adds ownership: it stores copies and prints
 * them through a visitor.
 */
#include "foundation/olist.h"

#include <iostream>

#include "foundation/host.h"

OListBase::OListBase(int ownsElements)
    : owns(ownsElements), nodeCount(0), cursor(nullptr), head(nullptr), tail(nullptr) {}

// Only nodes can be freed here: the derived part is already gone and destroyElement has no body at
// this level, so an owning list must destroy its elements in its own destructor.
OListBase::~OListBase() {
  clear();
  hostTrimHeap();
}

const char* OListBase::className() const { return "OListBase"; }

void* OListBase::find(const void* e) const {
  OListNode* n = findNode(e);
  return n ? n->element : nullptr;
}

void* OListBase::findFromLast(const void* e) const {
  OListNode* n = findNodeFromLast(e);
  return n ? n->element : nullptr;
}

OListNode* OListBase::findNode(const void* e) const {
  if (!e) return nullptr;
  for (OListNode* n = head; n; n = n->next)
    if (n->element == e) return n;
  return nullptr;
}

OListNode* OListBase::findNodeFromLast(const void* e) const {
  if (!e) return nullptr;
  for (OListNode* n = tail; n; n = n->previous)
    if (n->element == e) return n;
  return nullptr;
}

// Head, cursor and count are stale until the loop ends, so destroyElement must not use the list.
// Each node destroys its element, so an element may sit in only one node when this runs.
void OListBase::clearAndDestroy() {
  while (tail) {
    OListNode* n = tail;
    tail = n->previous;
    destroyElement(n->element);
    delete n;
  }
  head = cursor = nullptr;
  nodeCount = 0;
}

void OListBase::destroyOwnedElements() {
  if (owns) clearAndDestroy();
}

OListBase& OListBase::addFirst(void* e) {
  if (!e) return *this;
  OListNode* n = new OListNode{head, nullptr, e};
  if (head)
    head->previous = n;
  else
    tail = n;
  head = n;
  ++nodeCount;
  return *this;
}

OListBase& OListBase::addLast(void* e) {
  if (!e) return *this;
  OListNode* n = new OListNode{nullptr, tail, e};
  if (tail) {
    tail->next = n;
  } else {
    head = n;
    cursor = n;
  }
  tail = n;
  ++nodeCount;
  return *this;
}

OListBase& OListBase::insertAfter(const void* x, void* e) {
  if (!e) return *this;
  if (!x || !head) return addFirst(e);
  OListNode* n = findNode(x);
  return n ? insertAfter(n, e) : addLast(e);
}

OListBase& OListBase::insertAfter(OListNode* node, void* e) {
  if (!e) return *this;
  if (!node) return addFirst(e);
  // Sending the last node to addLast guarantees that node->next exists in the relinking below.
  if (node == tail) return addLast(e);
  OListNode* n = new OListNode{node->next, node, e};
  node->next->previous = n;
  node->next = n;
  ++nodeCount;
  return *this;
}

void OListBase::remove(const void* e) {
  OListNode* n = findNode(e);
  if (!n) return;
  if (n->previous)
    n->previous->next = n->next;
  else
    head = n->next;
  if (n->next)
    n->next->previous = n->previous;
  else
    tail = n->previous;
  // Stepping back keeps a walk going: in A B C with the cursor on B, removal puts it on A and next
  // gives C. It must happen before the delete, or the cursor would point at a freed node.
  if (cursor == n) cursor = n->previous ? n->previous : n->next;
  --nodeCount;
  delete n;
  if (nodeCount == 0) head = tail = cursor = nullptr;
}

void OListBase::removeAndDestroy(void* e) {
  if (!e || !head) return;
  remove(e);
  destroyElement(e);
}

void* OListBase::first() {
  if (!head) return nullptr;
  cursor = head;
  return cursor->element;
}

void* OListBase::last() {
  if (!tail) return nullptr;
  cursor = tail;
  return cursor->element;
}

// An unset cursor on a non-empty list steps onto the nearest end, as if the
// caller had positioned it with first (or last).
void* OListBase::next() {
  if (!head) return nullptr;
  if (!cursor) return first();
  // At the end the cursor stays on the last node, so repeated calls keep giving null and previous
  // then gives the last but one.
  if (!cursor->next) return nullptr;
  cursor = cursor->next;
  return cursor->element;
}

void* OListBase::previous() {
  if (!tail) return nullptr;
  if (!cursor) return last();
  if (!cursor->previous) return nullptr;
  cursor = cursor->previous;
  return cursor->element;
}

void* OListBase::elementAt(unsigned int n) {
  if (!head || n == 0) return nullptr;
  if (n == 1) return head->element;
  void* e = first();
  // With three elements and n = 5, the third next gives null and ends the loop, leaving the cursor
  // on the third node.
  for (unsigned int i = 1; i < n && e; ++i) e = next();
  return e;
}

void OListBase::reset() { cursor = head; }

void OListBase::clear() {
  while (tail) {
    OListNode* n = tail;
    tail = n->previous;
    delete n;
  }
  head = cursor = nullptr;
  nodeCount = 0;
}

int OStringPrinter::apply(const OString* element) {
  if (element->text()) std::cout << element->text() << std::endl;
  return 0;
}

// The 1 makes the list owning: add stores heap copies, and the base template's destructor deletes
// them.
List<OString>::List() : OList<OString>(1) {}

List<OString>::~List() = default;

const char* List<OString>::className() const { return "List<OString>"; }

List<OString>& List<OString>::operator+=(const OString& item) {
  add(item);
  return *this;
}

List<OString>& List<OString>::operator+=(const OString* item) {
  if (item) add(item);
  return *this;
}

// Built straight into the list's own copy: one string per name, not two.
List<OString>& List<OString>::operator+=(const char* s) {
  addLast(new OString(s));
  return *this;
}

// Being const, this picks the forEach that follows the links, so printing leaves the cursor alone.
void List<OString>::print() const { forEach(printer); }
