// Array growth arithmetic, the spare front room of shift and unshift, stale elements above
// fill, alias Arrays and the element ownership rules.
// Catches elements lost, moved wrongly or released twice as the array grows, shifts and folds.
#include <gtest/gtest.h>

#include <string>

#include "values/values.h"

namespace {

Scalar *value(const char *t) { return scalar_make(t, 0); }

// The fetch passes create as false, so looking at a hole leaves it a hole. The comparison is by
// address with the shared scalar_undef: a missing element gives "<undef>", while a created element
// without a value goes to scalar_to_string.
std::string text_at(Array *a, i32 i) {
    Scalar *s = array_fetch(a, i, false);
    return s == &scalar_undef ? "<undef>" : scalar_to_string(s);
}

// An owning Array holding "0", "1", ... up to n - 1.
Array *numbered(i32 n) {
    Array *a = array_new(nullptr);
    // The std::string dies at the end of this statement, so the elements rely on scalar_make
    // keeping its own copy of the text.
    for (i32 i = 0; i < n; i++) array_push(a, scalar_make(std::to_string(i).c_str(), 0));
    return a;
}

// The first store sizes the block: max, the highest usable index, becomes the key but at least 4.
// Key 3 gives 4, key 5 gives 5. Before it there is no block and max is -1.
TEST(ArrayGrowth, FirstAllocation) {
    struct { i32 key, max; } cases[] = {{0, 4}, {1, 4}, {3, 4}, {4, 4}, {5, 5}, {10, 10}};
    for (auto &c : cases) {
        Array *a = array_new(nullptr);
        EXPECT_EQ(array_length(a), -1);
        EXPECT_EQ(a->max, -1);
        array_store(a, c.key, value("x"));
        EXPECT_EQ(a->max, c.max) << c.key;
        EXPECT_EQ(a->fill, c.key);
        EXPECT_EQ(a->elements, a->base);
        array_free(a);
    }
}

// A later growth sets max to the key plus a fifth of the old max, in integer division: 100 then
// 101 gives 101 + 20 = 121, while 4 then 5 gives 5 + 0 = 5.
TEST(ArrayGrowth, GrowsByAFifthOfMax) {
    struct { i32 first, key, max; } cases[] = {
        {9, 10, 11}, {100, 101, 121}, {4, 5, 5}, {4, 20, 20}, {70000, 70001, 84001},
    };
    for (auto &c : cases) {
        Array *a = array_new(nullptr);
        array_store(a, c.first, value("x"));
        ASSERT_EQ(a->max, c.first < 4 ? 4 : c.first);
        array_store(a, c.key, value("y"));
        EXPECT_EQ(a->max, c.max) << c.first << " -> " << c.key;
        EXPECT_EQ(a->fill, c.key);
        EXPECT_EQ(text_at(a, c.first), "x");
        // Slots skipped by the store must be null, or a fetch would take garbage for a Scalar.
        // Only the row 4 to 20 leaves such a gap, slots 5 to 19.
        for (i32 i = c.first + 1; i < c.key; i++) ASSERT_EQ(a->elements[i], nullptr);
        array_free(a);
    }
}

TEST(ArrayGrowth, PushesReallocateRarely) {
    Array *a = array_new(nullptr);
    int reallocations = 0;
    i32 last_max = a->max;
    for (i32 i = 0; i < 100000; i++) {
        array_push(a, nullptr);
        if (a->max == last_max) continue;
        // Here i is the key that did not fit. From max 4 the sequence runs 5 + 0 = 5, 6 + 1 = 7, 8
        // + 1 = 9, 10 + 1 = 11, so steps widen with the array and the total stays at 54, the first
        // allocation included.
        ASSERT_EQ(a->max, last_max < 0 ? 4 : i + last_max / 5) << i;
        reallocations++;
        last_max = a->max;
    }
    EXPECT_EQ(array_length(a), 99999);
    EXPECT_EQ(reallocations, 54);
    array_free(a);
}

TEST(ArrayFetch, HolesReadUndefinedUntilCreated) {
    Array *a = array_new(nullptr);
    Scalar *v = value("seven");
    EXPECT_EQ(array_store(a, 7, v), 0);
    EXPECT_EQ(array_length(a), 7);
    for (i32 i = 0; i < 7; i++) {
        EXPECT_EQ(a->elements[i], nullptr);
        EXPECT_EQ(array_fetch(a, i, false), &scalar_undef);
    }
    // With create set, the hole gets a Scalar of its own that stays in the slot; handing out
    // scalar_undef instead would let a write through it change the shared value.
    Scalar *made = array_fetch(a, 3, true);
    EXPECT_NE(made, &scalar_undef);
    EXPECT_EQ(a->elements[3], made);
    EXPECT_FALSE(scalar_defined(made));
    EXPECT_EQ(array_fetch(a, 7, false), v);
    // Beyond the end: undefined without create, a stored element with it.
    EXPECT_EQ(array_fetch(a, 12, false), &scalar_undef);
    Scalar *far = array_fetch(a, 12, true);
    EXPECT_EQ(a->elements[12], far);
    EXPECT_EQ(array_length(a), 12);
    array_free(a);
}

// A negative index is refused even with create set: the fetch answers scalar_undef and the store
// returns 0 without changing the array.
TEST(ArrayFetch, NegativeIndexIsOutOfRange) {
    Array *a = numbered(3);
    EXPECT_EQ(array_fetch(a, -1, false), &scalar_undef);
    EXPECT_EQ(array_fetch(a, -1, true), &scalar_undef);
    Scalar *v = value("v");
    EXPECT_EQ(array_store(a, -1, v), 0);
    EXPECT_EQ(array_length(a), 2);
    EXPECT_EQ(text_at(a, 0), "0");
    // The refused store did not take ownership, so v is still the test's to release.
    scalar_free(v);
    array_free(a);
}

TEST(ArrayStore, ReleasesWhatItOverwrites) {
    Array *a = numbered(3);
    Scalar *old = a->elements[1];
    // A result of 1 says that an old element was released. The new value is made before the store
    // runs, so it cannot reuse the record of old, and the state read next is still that of the
    // released element.
    EXPECT_EQ(array_store(a, 1, value("new")), 1);
    EXPECT_EQ(old->state, STATE_FREE);
    EXPECT_EQ(array_store(a, 1, a->elements[1]), 0);  // storing the same element keeps it
    EXPECT_EQ(text_at(a, 1), "new");
    // Storing null releases the element and leaves a hole; the length stays.
    EXPECT_EQ(array_store(a, 2, nullptr), 1);
    EXPECT_EQ(array_fetch(a, 2, false), &scalar_undef);
    array_free(a);
}

TEST(ArrayLength, StaleElementsAboveFill) {
    Array *a = numbered(10);
    Scalar *stale[10];
    // The pointers are kept because the states of the elements are checked after the array has let
    // go of them.
    for (i32 i = 0; i < 10; i++) stale[i] = a->elements[i];
    array_set_length(a, 2);
    EXPECT_EQ(array_length(a), 2);
    EXPECT_EQ(a->elements[5], stale[5]);  // shortening releases nothing

    Array *b = numbered(10);
    array_set_length(b, 2);
    array_set_length(b, 9);  // back within max: the old elements are visible again
    for (i32 i = 0; i < 10; i++) EXPECT_EQ(text_at(b, i), std::to_string(i));
    array_free(b);

    EXPECT_EQ(array_store(a, 5, value("five")), 1);  // the stale element 5 was released
    EXPECT_EQ(array_length(a), 5);
    // Raising the length from 2 to 5 by a store also releases the leftovers at 3 and 4, so they do
    // not reappear as values. Slot 6 lies above the new end and keeps its element.
    for (i32 i = 3; i <= 5; i++) EXPECT_EQ(stale[i]->state, STATE_FREE) << i;
    EXPECT_NE(stale[6]->state, STATE_FREE);
    EXPECT_EQ(text_at(a, 3), "<undef>");
    EXPECT_EQ(text_at(a, 4), "<undef>");
    EXPECT_EQ(text_at(a, 5), "five");
    EXPECT_EQ(text_at(a, 2), "2");

    // Any length below -1 is taken as -1, the empty array.
    array_set_length(a, -7);
    EXPECT_EQ(array_length(a), -1);
    i32 max = a->max;
    array_set_length(a, max + 5);  // beyond max: grows through a store
    EXPECT_EQ(array_length(a), max + 5);
    array_free(a);
}

TEST(ArrayEnds, PopAndShiftOnEmpty) {
    Array *a = array_new(nullptr);
    EXPECT_EQ(array_pop(a), nullptr);
    EXPECT_EQ(array_shift(a), nullptr);
    EXPECT_EQ(array_length(a), -1);
    array_free(a);
}

TEST(ArrayEnds, PopAndShiftHandElementsOver) {
    Array *a = numbered(4);
    Scalar *last = array_pop(a);
    Scalar *first = array_shift(a);
    EXPECT_STREQ(scalar_to_string(last), "3");
    EXPECT_STREQ(scalar_to_string(first), "0");
    EXPECT_EQ(array_length(a), 1);
    EXPECT_EQ(text_at(a, 0), "1");
    // shift does not move the elements down: it advances elements by one past base, and that slot
    // becomes spare front room.
    EXPECT_EQ(a->elements - a->base, 1);
    array_free(a);  // the removed elements are not the Array's any more
    EXPECT_NE(last->state, STATE_FREE);
    EXPECT_NE(first->state, STATE_FREE);
    scalar_free(last);
    scalar_free(first);
}

// The shift lowers max from 4 to 3 and the unshift takes the spare slot back, restoring elements
// and max without touching the block.
TEST(ArrayEnds, ShiftThenUnshiftMovesNothing) {
    Array *a = numbered(5);
    Scalar **base = a->base;
    i32 max = a->max;
    Scalar *first = array_shift(a);
    array_unshift(a, 1);
    EXPECT_EQ(a->base, base);
    EXPECT_EQ(a->elements, base);
    EXPECT_EQ(a->max, max);
    // The reopened slot must be null: the shifted element now belongs to the caller, and an old
    // pointer left here would give it two owners.
    EXPECT_EQ(a->elements[0], nullptr);
    array_store(a, 0, first);
    for (i32 i = 0; i < 5; i++) EXPECT_EQ(text_at(a, i), std::to_string(i));
    array_free(a);
}

// With no front room the three elements move up by two within max 4, and the two opened slots are
// cleared. Counts of zero or less change nothing.
TEST(ArrayEnds, UnshiftBeyondTheSpareRoomMovesElementsUp) {
    Array *a = numbered(3);
    array_unshift(a, 2);
    EXPECT_EQ(array_length(a), 4);
    EXPECT_EQ(a->elements[0], nullptr);
    EXPECT_EQ(a->elements[1], nullptr);
    EXPECT_EQ(text_at(a, 2), "0");
    EXPECT_EQ(text_at(a, 4), "2");
    array_unshift(a, 0);
    array_unshift(a, -3);
    EXPECT_EQ(array_length(a), 4);
    array_free(a);
}

TEST(ArrayFold, FrontRoomFoldsBackAndGrowsNearTheEnd) {
    Array *a = array_new(nullptr);
    array_store(a, 9, value("9"));
    for (i32 i = 0; i < 9; i++) array_store(a, i, scalar_make(std::to_string(i).c_str(), 0));
    ASSERT_EQ(a->max, 9);
    // Each shift moves one slot from the usable range to the front room, so max drops from 9 to 6.
    for (int i = 0; i < 3; i++) scalar_free(array_shift(a));
    EXPECT_EQ(a->max, 6);
    EXPECT_EQ(a->fill, 6);
    array_store(a, 8, value("new"));  // folds back to max 9, then 8 > 9 - 10 grows to 17
    EXPECT_EQ(a->elements, a->base);
    EXPECT_EQ(a->max, 17);
    EXPECT_EQ(array_length(a), 8);
    for (i32 i = 0; i < 7; i++) EXPECT_EQ(text_at(a, i), std::to_string(i + 3));
    // Before the fold this slot of the block held the pointer to "7", which now sits at index 4.
    // It must be cleared, or the element would be seen and released twice.
    EXPECT_EQ(text_at(a, 7), "<undef>");
    EXPECT_EQ(text_at(a, 8), "new");
    array_free(a);
}

TEST(ArrayFold, FoldedRoomAloneWhileTheKeyStaysTenBelowTheEnd) {
    // 31 pushes leave max 32; 15 shifts leave max 17 with 15 spare slots in front. The fold
    // gives max 32 back, enough for keys up to 32 - 10 = 22.
    struct { i32 key, max; bool same_block; } cases[] = {{18, 32, true}, {22, 32, true}, {23, 55, false}};
    // Key 23 exceeds 22, so after the fold the block grows by the whole old max, not a fifth: 23 +
    // 32 = 55.
    for (auto &c : cases) {
        Array *a = numbered(31);
        ASSERT_EQ(a->max, 32);
        for (int i = 0; i < 15; i++) scalar_free(array_shift(a));
        ASSERT_EQ(a->max, 17);
        Scalar **base = a->base;
        array_store(a, c.key, value("x"));
        EXPECT_EQ(a->max, c.max) << c.key;
        // Only the unchanged block is checked: a reallocation may extend a block in place, so a
        // different address cannot be demanded of the growing case.
        if (c.same_block) {
            EXPECT_EQ(a->base, base) << c.key;
        }
        EXPECT_EQ(a->elements, a->base);
        EXPECT_EQ(text_at(a, 0), "15");
        EXPECT_EQ(text_at(a, 15), "30");
        EXPECT_EQ(text_at(a, c.key), "x");
        // The 16 remaining elements fill slots 0 to 15. Everything above except the key must be
        // null, both the old positions the fold copied from and the slots added by growth.
        for (i32 i = 16; i <= a->max; i++) {
            if (i != c.key) {
                ASSERT_EQ(a->elements[i], nullptr) << i;
            }
        }
        array_free(a);
    }
}

TEST(ArrayClear, KeepsTheBlockAndReleasesElements) {
    Array *a = numbered(6);
    scalar_free(array_shift(a));
    Scalar *kept = a->elements[0];
    i32 max = a->max;
    array_clear(a);
    EXPECT_EQ(array_length(a), -1);
    // The shift had lowered max by one; clearing gives the front room back, so max returns to its
    // value before the shift.
    EXPECT_EQ(a->max, max + 1);
    EXPECT_EQ(a->elements, a->base);
    EXPECT_EQ(kept->state, STATE_FREE);
    for (i32 i = 0; i <= a->max; i++) EXPECT_EQ(a->elements[i], nullptr);
    array_clear(nullptr);
    Array *empty = array_new(nullptr);
    array_clear(empty);
    EXPECT_EQ(empty->max, -1);
    array_free(empty);
    array_free(a);
    array_free(nullptr);
}

// An alias Array works on Scalars owned by others: it lacks ARRAY_OWNING, so overwriting, clearing
// and freeing release no element, and the test has to release each one itself.
TEST(ArrayAlias, BorrowsItsElements) {
    i32 depth = temps_top;
    Scalar *list[3] = {scalar_mark_temp(value("a")), value("b"), nullptr};
    Array *a = array_alias(nullptr, 3, list);
    EXPECT_EQ(array_length(a), 2);
    EXPECT_EQ(a->max, 2);
    EXPECT_FALSE(a->flags & ARRAY_OWNING);
    EXPECT_FALSE(list[0]->flags & SCALAR_TEMP);
    EXPECT_EQ(a->elements[0], list[0]);

    array_clear(a);  // an alias is left as it is
    EXPECT_EQ(array_length(a), 2);
    EXPECT_EQ(a->elements[1], list[1]);

    // Fetching past the end stores a temporary undefined copy and keeps the length.
    i32 top = temps_top;
    // The new element goes on the temps stack because the alias would not release it;
    // temps_free_to at the end does.
    Scalar *far = array_fetch(a, 5, true);
    EXPECT_EQ(temps_top, top + 1);
    EXPECT_EQ(temps[temps_top], far);
    EXPECT_FALSE(scalar_defined(far));
    EXPECT_EQ(array_length(a), 2);
    EXPECT_EQ(a->elements[5], far);

    // Overwriting releases nothing; push raises the length itself.
    Scalar *replacement = value("c");
    EXPECT_EQ(array_store(a, 1, replacement), 0);
    EXPECT_NE(list[1]->state, STATE_FREE);
    Scalar *pushed = value("d");
    array_push(a, pushed);
    // The push lands at index 3, right after the length of 2, although slot 5 is already occupied:
    // the length decides, not the highest used slot.
    EXPECT_EQ(array_length(a), 3);
    EXPECT_EQ(array_pop(a), pushed);
    array_unshift(a, 2);
    EXPECT_EQ(array_length(a), 4);
    EXPECT_EQ(a->elements[2], list[0]);

    array_free(a);
    EXPECT_NE(list[0]->state, STATE_FREE);
    EXPECT_NE(replacement->state, STATE_FREE);
    scalar_free(list[0]);
    scalar_free(list[1]);
    scalar_free(replacement);
    scalar_free(pushed);
    temps_free_to(depth);
}

// Even without a list to borrow, a push must get a block, and the array still does not own what is
// pushed.
TEST(ArrayAlias, EmptyAliasGrows) {
    Array *a = array_alias(nullptr, 0, nullptr);
    EXPECT_EQ(array_length(a), -1);
    Scalar *v = value("v");
    array_push(a, v);
    EXPECT_EQ(array_length(a), 0);
    EXPECT_EQ(array_fetch(a, 0, false), v);
    array_free(a);
    scalar_free(v);
}

TEST(ArrayLengthScalar, BoundToTheSymbol) {
    // A bare Scalar is enough here, since the test only compares the address that the length
    // Scalar's '#' magic holds.
    Symbol *sym = scalar_new(0);
    Array *a = array_new(sym);
    ASSERT_NE(a->length_scalar, nullptr);
    ASSERT_NE(a->length_scalar->magic, nullptr);
    EXPECT_EQ(a->length_scalar->magic->magic_kind, '#');
    EXPECT_EQ(a->length_scalar->magic->value.pointer, sym);
    // Saved first, because the array can no longer be read once it is freed. Its length Scalar and
    // that Scalar's magic go with it, while the Symbol stays for the test to release.
    Scalar *length_magic = a->length_scalar->magic;
    array_free(a);
    EXPECT_EQ(length_magic->state, STATE_FREE);
    scalar_free(sym);
}

}  // namespace
