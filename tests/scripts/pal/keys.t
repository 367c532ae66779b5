# Keys come from the key script named by WICK_PAL_KEYS (one key a line: a constant's
# name or literal text), else from standard input; an empty queue gives the escape key.

=== key names and literal text
--- file keys
F1Key
hi
EnterKey

Sf12Key
F1Keys
TabKey
 
--- env
WICK_PAL_KEYS=keys
--- script
while (($k = &pal'GetKey()) != $pal'EscKey) { print "$k\n"; }
print "escape\n";
--- stdout
15104
104
105
13
34816
70
49
75
101
121
115
9
32
escape

=== keys from standard input
--- stdin
UpKey
x
--- script
print &pal'GetKey(), " ", &pal'GetKey(), " ", &pal'GetKey(), "\n";
--- stdout
18432 120 27

=== waiting for a key and emptying the queue both end
--- file keys
a
--- env
WICK_PAL_KEYS=keys
--- script
print &pal'KeyWaiting(), &pal'GetKey(), "\n";
while (&pal'KeyWaiting()) { &pal'GetKey(); }
print "emptied\n";
until (&pal'KeyWaiting()) { }
print &pal'GetKey(), "\n";
--- stdout
197
emptied
27

=== a key script that cannot be read gives the escape key
--- env
WICK_PAL_KEYS=missing-keys
--- script
print &pal'GetKey(), "\n";
--- stdout
27
--- stderr
wick: cannot read the palmtop key script missing-keys
