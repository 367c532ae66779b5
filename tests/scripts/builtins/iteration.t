# keys, values and each share the hash's iterator; chop of values, arrays and hashes.

=== keys in scalar context counts the entries and restarts each
--- script
%h = ("a", 1, "b", 2, "c", 3);
($k1) = each %h;
($k2) = each %h;
$n = keys %h;
($again) = each %h;
print $n, " ", $k1 eq $again ? "restarted" : "continued", " ", $k1 ne $k2 ? "two" : "one", "\n";
@k = keys %h; @v = values %h;
$ok = 1;
for $i (0 .. $#k) { $ok = 0 if $h{$k[$i]} != $v[$i]; }
print scalar(@k), " ", $ok ? "paired" : "unpaired", "\n";
%e = ();
@none = keys %e;
print scalar(@none), " ", scalar(keys %e), "\n";
--- stdout
3 restarted two
3 paired
0 0

=== each in scalar context yields the value, then nothing, then starts over
--- script
%h = ("only", "value");
$v = each %h;
$w = each %h;
$x = each %h;
print "[$v] ", defined($w) ? "defined" : "undefined", " [$x]\n";
--- stdout
[value] undefined [value]

=== each in list context hands out the key and a key of length 0 is the empty text
--- script
%h = ("", "empty");
while (($k, $v) = each %h) { print "[$k] [$v] ", defined($k) ? "defined" : "undefined", "\n"; }
--- stdout
[] [empty] defined

=== a whole hash in list context gives pairs in iteration order
--- script
%h = ("x", 10, "y", 20);
@p = %h;
@k = keys %h;
print scalar(@p), " ", $p[0] eq $k[0] ? "same order" : "other order", " ", $p[1] == $h{$p[0]} ? "paired" : "unpaired", "\n";
--- stdout
4 same order paired

=== chop of an empty string, of a number, of arrays and hashes
--- script
$e = "";
$r = chop($e);
print "[$e] [$r]\n";
$n = 13;
chop($n);
print "$n\n";
@a = ("ab", "cd", "", "ef");
$r = chop(@a);
print join(",", @a), " $r\n";
%h = ("k", "xy");
chop(%h);
print $h{"k"}, "\n";
--- stdout
[] []
1
a,c,,e f
x
