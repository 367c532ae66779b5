// What the pieces of the palmtop bindings share: the argument vectors a call fills, the
// handle table that stands between script strings and library objects, and the menu and
// dialog calls the dispatcher hands on. Private to src/pal.
#pragma once

#include "pal/pal.h"
#include "platform/pal.h"
#include "values/values.h"

// The argument vectors of the current call: pal_int[k] is argument k + 1 converted as a
// 16-bit decimal number, pal_text[k] its string value (null past the count).
constexpr int PAL_ARGUMENTS = 20;
extern int pal_int[PAL_ARGUMENTS];
extern const char *pal_text[PAL_ARGUMENTS];
extern Scalar *pal_arg[PAL_ARGUMENTS];  // the argument values themselves
extern int pal_count;

int pal_decimal16(const char *s);  // atoi on the palmtop's 16-bit int
i32 pal_decimal32(const char *s);  // atol
[[noreturn]] void pal_check_failed();  // "Check PAL function documentation in manual!"

// Handles: 4-byte strings naming a live entry of the table (its index, then a check
// word that changes each time the entry is reused). Never an address.
enum PalHandleKind : u8 { HANDLE_FREE, HANDLE_WINDOW, HANDLE_METER, HANDLE_IMAGE };
// Stores a new handle for object into v (or the number 0 for a null object).
void handle_store(Scalar *v, PalHandleKind kind, void *object);
// The object of a live handle of the kind; any other value stops the script.
void *handle_object(Scalar *v, PalHandleKind kind);
// Like handle_object, and the entry is released.
void *handle_release(Scalar *v, PalHandleKind kind);

// Menus (pal_menus.cpp).
int pal_new_menu_call(int index, i32 sp, i32 count);  // pal'NewMenu's own routine
int pal_handle_menu();
int pal_reset_menus();
int pal_choice();

// Dialogs (pal_dialogs.cpp). Each takes its arguments from the vectors.
void dialog_clear();
int dialog_new();
int dialog_reset();
int dialog_add_item();
int dialog_init();
int dialog_handle();
int dialog_set_items();
// Pushes the pairs of item number and value at sp (the result slot first); returns the
// last position, or sp with the number 0 there when no item gave a value.
i32 dialog_get_items(i32 sp);
int dialog_set_list();
