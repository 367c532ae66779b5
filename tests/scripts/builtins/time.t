# localtime and gmtime as nine fields: the host's conversion with the configured time
# zone (set here, so the tests do not depend on the machine's), undefined in scalar
# context.

=== gmtime of fixed times
--- script
@t = gmtime(0);
print scalar(@t), ": @t\n";
@t = gmtime(951782400 + 3 * 3600 + 4 * 60 + 5);
print "@t\n";
@t = gmtime(2147483647);
print "@t\n";
@t = gmtime(-86400);
print "@t\n";
--- stdout
9: 0 0 0 1 0 70 4 0 0
5 4 3 29 1 100 2 59 0
7 14 3 19 0 138 2 18 0
0 0 0 31 11 69 3 364 0

=== localtime follows TZ, with the daylight-saving flag
--- env
TZ=EST5EDT
--- script
@w = localtime(0);
print "@w\n";
@s = localtime(1215000000);
print "@s\n";
--- stdout
0 0 19 31 11 69 3 364 0
0 0 8 2 6 108 3 183 1

=== localtime in UTC equals gmtime and the argument is taken as a 32-bit number
--- env
TZ=UTC
--- script
@l = localtime(1e9); @g = gmtime(1e9);
print "@l" eq "@g" ? "same" : "differ", "\n";
@w = gmtime(4294967296 + 60);
print "@w\n";
--- stdout
same
0 1 0 1 0 70 4 0 0

=== scalar context yields the undefined value
--- script
$x = localtime(0);
$y = gmtime;
print defined($x) ? "defined" : "undefined", " ", defined($y) ? "defined" : "undefined", "\n";
--- stdout
undefined undefined

=== without an argument the current time is used
--- script
@t = gmtime;
@u = gmtime(time);
print $t[5] == $u[5] && $t[5] > 100 ? "now" : "not now", "\n";
--- stdout
now
