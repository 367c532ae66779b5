// The call-back from the value layer's magic into vec: the store action of a vec lvalue
// (vec.cpp defines it).
#pragma once

struct Scalar;

// The store action of a vec lvalue: target_record is the string the bit field lies in (the
// magic record of the stored Scalar), stored the value assigned.
void vec_store(Scalar *target_record, Scalar *stored);
