// keys, values, each and a whole hash in list context: walks of a Hash's iterator that
// leave their results on the evaluation stack. keys and values restart the iteration
// that each continues.
#include "builtins/hashiter.h"
#include "exec/exec.h"

static Scalar *last_each_key;  // the key handed out by the last each in list context

static Scalar *key_scalar(HashEntry *e) {
    u32 len;
    char *key = hash_iter_key(e, &len);
    return len ? scalar_make(key, len) : scalar_make("", 0);
}

i32 keys_values_operation(Scalar *subject, Hash *h, int code, int context, i32 m0) {
    bool keys = code == OP_KEYS || code == OP_HASH;
    bool values = code == OP_VALUES || code == OP_HASH;
    hash_iter_init(h);
    if (context == 1) {
        i32 top = m0;
        for (HashEntry *e; (e = hash_iter_next(h));) {
            if (keys) {
                Scalar **st = stack_grow(top, 1);
                st[++top] = scalar_mark_temp(key_scalar(e));
            }
            if (values) {
                Scalar *v = scalar_new(0);
                scalar_copy(v, hash_iter_value(h, e));
                Scalar **st = stack_grow(top, 1);
                st[++top] = scalar_mark_temp(v);
            }
        }
        return top;
    }
    i32 count = 0;
    while (hash_iter_next(h)) count++;
    scalar_set_number(subject, count);
    scalar_set_magic(subject);
    stack_grow(m0, 1)[m0 + 1] = subject;
    return m0 + 1;
}

i32 each_operation(Scalar *subject, Hash *h, int context, i32 m0) {
    HashEntry *e = hash_iter_next(h);
    if (last_each_key) {
        scalar_free(last_each_key);
        last_each_key = nullptr;
    }
    if (!e) return m0;
    i32 top = m0;
    Scalar **st = stack_grow(top, 2);
    if (context == 1) {
        last_each_key = key_scalar(e);
        st[++top] = last_each_key;
    }
    scalar_copy(subject, hash_iter_value(h, e));
    scalar_set_magic(subject);
    st = stack_vector();  // the copy may have run magic that grew the stack
    st[++top] = subject;
    return top;
}
