// btree: an ordered set that keeps itself height-balanced (AVL) on insertion.
//
// Insertion is insert-or-find: when an element comparing equal to the key is
// stored, that element is returned and nothing is copied; otherwise a copy of
// the key is stored and returned.  Elements are never removed one by one; the
// whole tree goes at once.  Stored elements never move, so the references that
// `insert` returns stay valid for the life of the tree.
//
// The balancing follows Knuth's Algorithm A (TAOCP 6.2.3): the search keeps
// the deepest node with a non-zero balance (the balance point), the balances
// between it and the new leaf are set on the way down, and at most one single
// or double rotation at the balance point restores the height condition.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

namespace tessary {

// Compare is called as compare(stored, key) and returns a negative number when
// the key belongs to the left of the stored element, 0 when they are equal and
// a positive number when it belongs to the right.  It must have no side
// effects: one insertion may ask it about the same node several times.
template <class Element, class Compare>
class btree {
 public:
  static constexpr int32_t none = -1;

  struct node {
    int32_t left = none;
    int32_t right = none;
    int32_t balance = 0;  // -1 left subtree higher, 0 even, +1 right subtree higher
    Element element;
  };

  explicit btree(Compare compare = Compare{}) : compare_(std::move(compare)) {}

  // Returns the stored element equal to `key`, or stores copy(key) and returns
  // the stored copy.
  template <class Key, class Copy>
  Element& insert(const Key& key, Copy&& copy);

  // Calls visit(element) for every element in order; returns whether the tree
  // had any element.
  template <class Visit>
  bool walk(Visit&& visit) const;

  bool empty() const { return root_ == none; }
  std::size_t size() const { return nodes_.size(); }
  int32_t height() const { return height_; }

  // Read access to the shape, for callers that need to look at it.
  int32_t root() const { return root_; }
  const node& at(int32_t index) const { return nodes_[static_cast<std::size_t>(index)]; }

 private:
  int32_t& child(int32_t n, int direction) {
    node& x = nodes_[static_cast<std::size_t>(n)];
    return direction < 0 ? x.left : x.right;
  }
  node& get(int32_t n) { return nodes_[static_cast<std::size_t>(n)]; }

  template <class Visit>
  void walk_from(int32_t n, Visit& visit) const;

  Compare compare_;
  std::deque<node> nodes_;  // stable storage; children are indices into it
  int32_t root_ = none;
  int32_t height_ = 0;
};

template <class Element, class Compare>
template <class Key, class Copy>
Element& btree<Element, Compare>::insert(const Key& key, Copy&& copy) {
  auto new_leaf = [&]() -> int32_t {
    nodes_.push_back(node{none, none, 0, copy(key)});
    return static_cast<int32_t>(nodes_.size() - 1);
  };

  if (root_ == none) {
    root_ = new_leaf();
    height_ = 1;
    return get(root_).element;
  }

  // Search, remembering the balance point s and its parent t.
  int32_t t = none;
  int32_t s = root_;
  int32_t p = root_;
  int32_t* slot = nullptr;
  for (;;) {
    int c = compare_(get(p).element, key);
    if (c == 0) return get(p).element;
    int32_t& next = c < 0 ? get(p).left : get(p).right;
    if (next == none) {
      slot = &next;
      break;
    }
    if (get(next).balance != 0) {
      t = p;
      s = next;
    }
    p = next;
  }

  // Link the new leaf.  The slot reference stays valid: a deque keeps its
  // elements in place when it grows at the end.
  int32_t q = new_leaf();
  *slot = q;

  // Set the balances between the balance point and the new leaf.
  int a = compare_(get(s).element, key) < 0 ? -1 : +1;
  int32_t r = child(s, a);
  for (int32_t n = r; n != q;) {
    if (compare_(get(n).element, key) < 0) {
      get(n).balance = -1;
      n = get(n).left;
    } else {
      get(n).balance = +1;
      n = get(n).right;
    }
  }

  // Rebalance at s.
  node& sn = get(s);
  if (sn.balance == 0) {
    sn.balance = a;
    ++height_;
    return get(q).element;
  }
  if (sn.balance == -a) {
    sn.balance = 0;
    return get(q).element;
  }
  int32_t top;
  if (get(r).balance == a) {  // single rotation
    child(s, a) = child(r, -a);
    child(r, -a) = s;
    get(s).balance = 0;
    get(r).balance = 0;
    top = r;
  } else {  // double rotation
    int32_t pn = child(r, -a);
    child(r, -a) = child(pn, a);
    child(pn, a) = r;
    child(s, a) = child(pn, -a);
    child(pn, -a) = s;
    int32_t pb = get(pn).balance;
    get(s).balance = pb == a ? -a : 0;
    get(r).balance = pb == -a ? a : 0;
    get(pn).balance = 0;
    top = pn;
  }
  if (t == none) {
    root_ = top;
  } else if (get(t).right == s) {
    get(t).right = top;
  } else {
    get(t).left = top;
  }
  return get(q).element;
}

template <class Element, class Compare>
template <class Visit>
bool btree<Element, Compare>::walk(Visit&& visit) const {
  if (root_ == none) return false;
  walk_from(root_, visit);
  return true;
}

// Recursion into left subtrees, a loop along right children: the depth is the
// height of the tree, which the balancing keeps logarithmic.
template <class Element, class Compare>
template <class Visit>
void btree<Element, Compare>::walk_from(int32_t n, Visit& visit) const {
  while (n != none) {
    const node& x = at(n);
    if (x.left != none) walk_from(x.left, visit);
    visit(x.element);
    n = x.right;
  }
}

}  // namespace tessary
