# Hashes bound to dbm files with dbmopen: what reaches the files and what a fresh binding
# of the same files reads back, creation and its absence, deletes and clears that go to
# the file, dbmclose, two bindings side by side, and stores the file cannot take.

=== pairs stored through one binding are read back through a fresh one
# Catches values kept only in memory, counted keys cut at a zero byte, or a walk that
# misses or repeats keys. Keys come out in the order they were stored on the page, and
# a replaced value is stored anew, after the others.
--- script
print dbmopen(%h, "data", 0644), "\n";
$h{"one"} = 1;
$h{"two"} = "zwei";
$h{"bin\0key"} = "a\0b";
$h{"one"} = "eins";
dbmopen(%g, "data", undef) || die "again: $!";
print "$g{'one'} $g{'two'} ", length($g{"bin\0key"}), "\n";
while (($k, $v) = each %g) {
    $k =~ s/\0/\\0/g;
    $v =~ s/\0/\\0/g;
    print "$k=$v\n";
}
@k = keys %g;
print scalar(@k), " keys\n";
--- stdout
1
eins zwei 3
two=zwei
bin\0key=a\0b
one=eins
3 keys

=== the page file holds the pair in the file format
# Catches a wrong byte order or offsets counted from the wrong end: one pair "key" =>
# "value" is the count 2, then the offsets 1021 and 1016, with the bytes at the page end.
--- script
dbmopen(%h, "data", 0644) || die;
$h{"key"} = "value";
open(P, "data.pag") || die;
print read(P, $page, 4096), " bytes\n";
print ord(substr($page, 0, 1)) + 256 * ord(substr($page, 1, 1)), "\n";
print ord(substr($page, 2, 1)) + 256 * ord(substr($page, 3, 1)), "\n";
print ord(substr($page, 4, 1)) + 256 * ord(substr($page, 5, 1)), "\n";
print substr($page, 1016), "\n";
open(D, "data.dir") || die;
print read(D, $dir, 4096), " directory bytes\n";
--- stdout
1024 bytes
2
1021
1016
valuekey
0 directory bytes

=== an undefined mode never creates the files
# Catches a creation without a mode, or a failed bind that reports success.
--- script
if (dbmopen(%h, "none", undef)) { print "bound\n"; } else { print "not bound: $!\n"; }
$h{"k"} = 1;
print "in memory: $h{'k'}\n";
--- stdout
not bound: No such file or directory
in memory: 1
--- after none.pag
missing
--- after none.dir
missing

=== delete removes the key from the file even when it was never read
# Catches a delete that only looks in memory.
--- script
dbmopen(%h, "data", 0644) || die;
$h{"a"} = 1;
$h{"b"} = 2;
dbmopen(%h, "data", 0644) || die;
$gone = delete $h{"a"};
print defined($gone) ? "value $gone\n" : "nothing in memory\n";
dbmopen(%g, "data", 0644) || die;
print defined($g{"a"}) ? "a still there\n" : "a gone\n";
print "b=$g{'b'}\n";
--- stdout
nothing in memory
a gone
b=2

=== a list assignment empties the file first, and undef empties it too
# Catches a clear that leaves the old pairs in the file.
--- script
dbmopen(%h, "data", 0644) || die;
for ($i = 0; $i < 200; $i++) { $h{"old$i"} = "x" x 50; }
%h = ("new", 1, "newer", 2);
dbmopen(%g, "data", 0644) || die;
@k = keys %g;
print scalar(@k), " keys: @k\n";
undef %g;
dbmopen(%f, "data", 0644) || die;
@k = keys %f;
print scalar(@k), " keys left\n";
--- stdout
2 keys: new newer
0 keys left

=== dbmclose leaves the binding in force, and warns for an unbound hash under -w
# Catches a dbmclose that drops later stores, or a missing or misplaced warning.
--- args
-w script.wk
--- script
dbmopen(%h, "data", 0644) || die;
dbmclose(%h);
$h{"after"} = "close";
dbmopen(%g, "data", 0644) || die;
print "$g{'after'}\n";
%unbound = ();
dbmclose(%unbound);
--- stdout
close
--- stderr
Close on unopened dbm file at script.wk line 7.

=== two bound hashes on two files do not disturb each other
# Catches a shared page buffer or cache: the stores interleave over many pages.
--- script
dbmopen(%a, "first", 0644) || die;
dbmopen(%b, "second", 0644) || die;
for ($i = 0; $i < 1500; $i++) {
    $a{"k$i"} = "a" x ($i % 90) . $i;
    $b{"k$i"} = "b$i";
    $b{"only$i"} = $i if $i % 3 == 0;
}
for ($i = 0; $i < 1500; $i += 2) { delete $a{"k$i"}; }
$bad = 0;
for ($i = 0; $i < 1500; $i++) {
    $want = $i % 2 ? "a" x ($i % 90) . $i : undef;
    $bad++ if defined($want) != defined($a{"k$i"}) || (defined($want) && $a{"k$i"} ne $want);
    $bad++ if $b{"k$i"} ne "b$i";
}
@ka = keys %a;
@kb = keys %b;
print scalar(@ka), " ", scalar(@kb), " bad $bad\n";
dbmopen(%c, "first", undef) || die;
$n = 0;
while (($k, $v) = each %c) { $n++; $bad++ unless $k =~ /^k(\d+)$/ && $1 % 2 && $v eq "a" x ($1 % 90) . $1; }
print "$n again, bad $bad\n";
--- stdout
750 2000 bad 0
750 again, bad 0

=== a pair too large for a page warns, and keeps every earlier pair
# Catches a failed store that is silent, fatal, or that damages what the file held.
--- script
dbmopen(%h, "data", 0644) || die;
$h{"k"} = "x" x 1007;
$h{"k"} = "y" x 1008;
print length($h{"k"}), " in memory\n";
dbmopen(%g, "data", 0644) || die;
print length($g{"k"}), " in the file\n";
--- stdout
1008 in memory
1007 in the file
--- stderr
dbm store returned -1, errno 22, key "k" at script.wk line 3.

=== keys whose hashes agree in ten low bits stop after ten splits
# Catches an endless split loop, a wrong message, or lost pairs: c100, c221 and c342 hash
# alike in their low ten bits, and three 480-byte values do not fit one page.
--- script
dbmopen(%h, "data", 0644) || die;
$h{"c100"} = "x" x 480;
$h{"c221"} = "y" x 480;
$h{"c342"} = "z" x 480;
dbmopen(%g, "data", 0644) || die;
@k = keys %g;
print "@k\n";
print length($g{"c100"}), " ", length($g{"c221"}), "\n";
--- stdout
c100 c221
480 480
--- stderr
sdbm: cannot insert after SPLTMAX attempts.
dbm store returned -1, errno 28, key "c342" at script.wk line 4.

=== a walk with each goes on correctly while other keys are fetched
# Catches a walk that continues on whatever page a fetch loaded instead of its own.
--- script
dbmopen(%h, "data", 0644) || die;
for ($i = 0; $i < 500; $i++) { $h{"k$i"} = $i; }
$n = 0;
$bad = 0;
while (($k, $v) = each %h) {
    $n++;
    $bad++ unless $v == substr($k, 1);
    $other = $h{"k" . (499 - $v)};
    $bad++ unless $other == 499 - $v;
}
@v = values %h;
$sum = 0;
for (@v) { $sum += $_; }
print "$n walked, $bad bad, values sum to $sum\n";
--- stdout
500 walked, 0 bad, values sum to 124750

=== a second dbmopen binds the hash to the other files
# Catches entries of the first binding that stay in memory, or stores reaching the old files.
--- script
dbmopen(%h, "first", 0644) || die;
$h{"x"} = 1;
dbmopen(%h, "second", 0644) || die;
print defined($h{"x"}) ? "x seen\n" : "x not seen\n";
$h{"y"} = 2;
dbmopen(%h, "first", undef) || die;
@k = keys %h;
print "first: @k\n";
dbmopen(%h, "second", undef) || die;
@k = keys %h;
print "second: @k\n";
--- stdout
x not seen
first: x
second: y

=== deleting the key each has just returned skips no other key
# Catches a walk that loses its place when the pairs of its page move down.
--- script
dbmopen(%h, "data", 0644) || die;
for ($i = 0; $i < 500; $i++) { $h{"k$i"} = "v" x ($i % 40); }
$n = 0;
while (($k, $v) = each %h) { delete $h{$k}; $n++; }
@k = keys %h;
print "$n walked, ", scalar(@k), " left\n";
--- stdout
500 walked, 0 left

=== later runs read what earlier runs stored and deleted
# Catches pairs that live only in the process that stored them: three more runs of wick
# write, delete and read the same files.
--- file writer.wk
dbmopen(%h, "data", 0644) || die "writer: $!";
for ($i = 0; $i < 300; $i++) { $h{"key$i"} = "value $i\0" . ("x" x ($i % 50)); }
--- file deleter.wk
dbmopen(%h, "data", undef) || die "deleter: $!";
for ($i = 0; $i < 300; $i += 2) { delete $h{"key$i"}; }
--- file reader.wk
dbmopen(%h, "data", undef) || die "reader: $!";
$bad = 0;
$n = 0;
while (($k, $v) = each %h) {
    $n++;
    ($i) = $k =~ /(\d+)/;
    $bad++ unless $v eq "value $i\0" . ("x" x ($i % 50));
}
print "$n pairs, $bad bad\n";
--- script
system($^X, "writer.wk") == 0 || die "writer failed";
system($^X, "reader.wk");
system($^X, "deleter.wk");
system($^X, "reader.wk");
--- stdout
300 pairs, 0 bad
150 pairs, 0 bad

=== dbmopen creates both files for the owner alone, whatever the mode
# Catches a mode argument that reaches the creation, or a file made without write access.
--- script
dbmopen(%h, "open", 0777) || die;
dbmopen(%g, "closed", 0) || die;
printf("%o %o %o %o\n", (stat("open.pag"))[2] & 0777, (stat("open.dir"))[2] & 0777,
       (stat("closed.pag"))[2] & 0777, (stat("closed.dir"))[2] & 0777);
--- stdout
600 600 600 600
