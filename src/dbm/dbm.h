// Binding a Hash to a dbm file pair: while bound, the Hash is a small cache in front of
// NAME.dir and NAME.pag, and its fetches, deletes, clears and walks go to the file.
#pragma once

#include "values/values.h"

// Binds h to the database NAME: created (owner read and write) when mode >= 0 and it is
// missing, else opened read-write, else read-only. Drops any earlier binding first and
// empties the in-memory entries either way. Whether a database is bound afterwards.
bool dbm_open_hash(Hash *h, const char *name, int mode);
// Warns "Close on unopened dbm file" under -w for an unbound hash; a binding stays in
// force until the hash is bound again or freed.
void dbm_close_hash(Hash *h);
