// *name = "" repeated within one block (a loop repeats it): every set of fresh slots the
// name was given is released when the block ends. Under the leak checker a set that is
// lost fails the test; under the address checker a set released too early does.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

class FreshSlotsTest : public ::testing::Test {
protected:
    void SetUp() override { fixture_packages(); }

    // The store of a *name value, as an assignment runs it.
    static void assign_empty(Symbol *sym) {
        Scalar *empty = scalar_make("", 0);
        scalar_copy(sym, empty);
        magic_set(sym->magic, sym);
        scalar_free(empty);
    }

    // What a pass of the loop body does with the name's slots.
    static void fill_slots(Symbol *sym, const char *text) {
        scalar_set_string(symbol_value(sym), text);
        symbol_add_array(sym);
        array_push(symbol_array(sym), scalar_make(text, 0));
        symbol_add_hash(sym);
        hash_store(symbol_hash(sym), "k", 1, scalar_make(text, 0), 0);
    }
};

TEST_F(FreshSlotsTest, EveryPassGetsFreshSlotsAndAllAreReleasedAtTheEnd) {
    Symbol *foo = symbol_lookup("foo", SYMBOL_CREATE);
    Scalar *original = symbol_value(foo);  // the slots before the first pass are dropped
    i32 depth = array_length(save_stack);
    for (int pass = 0; pass < 4; pass++) {
        assign_empty(foo);
        EXPECT_FALSE(scalar_defined(symbol_value(foo))) << pass;
        EXPECT_EQ(symbol_array(foo), nullptr) << pass;
        fill_slots(foo, "pass");
    }
    unwind_save_stack(depth);
    EXPECT_EQ(array_length(save_stack), depth);
    EXPECT_FALSE(scalar_defined(symbol_value(foo)));
    EXPECT_EQ(symbol_array(foo), nullptr);
    EXPECT_EQ(symbol_hash(foo), nullptr);
    EXPECT_EQ(symbol_lookup("foo", 0), foo);
    scalar_free(original);
}

// A local'd value of the fresh slots is put back before those slots are released.
TEST_F(FreshSlotsTest, SlotsSavedByLocalAreReleasedAfterTheirRestore) {
    Symbol *foo = symbol_lookup("foo", SYMBOL_CREATE);
    Scalar *original = symbol_value(foo);
    i32 depth = array_length(save_stack);
    for (int pass = 0; pass < 3; pass++) {
        assign_empty(foo);
        fill_slots(foo, "before local");
        save_scalar_value(symbol_value(foo));
        scalar_set_string(symbol_value(foo), "local");
    }
    unwind_save_stack(depth);
    EXPECT_EQ(array_length(save_stack), depth);
    EXPECT_FALSE(scalar_defined(symbol_value(foo)));
    scalar_free(original);
}

// Slots aliased in from another name are that name's: they are never taken over.
TEST_F(FreshSlotsTest, AliasedSlotsStayWithTheirName) {
    Symbol *foo = symbol_lookup("foo", SYMBOL_CREATE);
    Symbol *bar = symbol_lookup("bar", SYMBOL_CREATE);
    Scalar *original = symbol_value(foo);
    Scalar *bar_value = symbol_value(bar);
    scalar_set_string(bar_value, "bar's");
    i32 depth = array_length(save_stack);
    assign_empty(foo);
    Scalar *fresh = symbol_value(foo);
    scalar_copy(foo, bar);  // *foo = *bar
    magic_set(foo->magic, foo);
    EXPECT_EQ(symbol_value(foo), bar_value);
    assign_empty(foo);
    unwind_save_stack(depth);
    EXPECT_STREQ(scalar_to_string(symbol_value(bar)), "bar's");
    scalar_free(original);
    scalar_free(fresh);  // dropped when *foo = *bar replaced them
}

}  // namespace
