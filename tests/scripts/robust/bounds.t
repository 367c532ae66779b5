# Edge values the run-time fuzzer found: positions are worked out wide enough for any
# 32-bit base index.

=== string positions under the most negative base index
--- script
$h = "hello"; $[ = 2147483648;
print index($h, "l"), " ", index($h, "l", 1), " ", rindex($h, "l", 3), " [", substr($h, 1, 2), "]\n";
--- stdout
-2147483646 -2147483649 -2147483645 []
