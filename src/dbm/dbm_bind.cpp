// dbmopen and dbmclose: attaching an sdbm database to a Hash. The Hash owns the database
// it is bound to (hash_free closes it); an element assigned through a bound Hash reaches
// the file through its 'D' magic, so nothing here is ever left to flush.
#include "dbm/dbm.h"
#include "dbm/sdbm.h"
#include "platform/host_file.h"

bool dbm_open_hash(Hash *h, const char *name, int mode) {
    if (!h) return false;
    // The entries go while the old database is still attached, so that its walk ends
    // with it; the file itself is left as it is.
    hash_clear(h, false);
    if (h->dbm) {
        dbm_close(h->dbm);
        h->dbm = nullptr;
    }
    // Creation always asks for owner read and write, whatever the mode says.
    if (mode >= 0) h->dbm = dbm_open(name, DBM_READ_WRITE | DBM_CREATE, HOST_OWNER_READ_WRITE);
    if (!h->dbm) h->dbm = dbm_open(name, DBM_READ_WRITE, mode);
    if (!h->dbm) h->dbm = dbm_open(name, DBM_READ_ONLY, mode);
    // A fetch only asks the file when the bucket vector exists.
    if (h->dbm && !h->buckets)
        h->buckets = static_cast<HashEntry **>(mem_calloc(size_t(h->max) + 1, sizeof(HashEntry *)));
    return h->dbm != nullptr;
}

void dbm_close_hash(Hash *h) {
    if ((!h || !h->dbm) && warnings_enabled) warn_message("Close on unopened dbm file");
}
