# <pattern> reads: the names matching a file-name pattern, sorted, from the wickglob
# helper, which gets the pattern's words as its arguments and never a shell.

=== a glob lists the matching names sorted, in list and scalar context
--- file b.c
--- file a.c
--- file c.h
--- file sub/d.c
--- script
@c = <*.c>;
print join(",", @c), "\n";
while ($name = <*.h sub/*.c>) { print "[$name]\n"; }
@none = <*.none>;
print "none: ", scalar(@none), "\n";
$dir = "sub";
@in = <$dir/*>;
print "in sub: @in\n";
@b = <{b,c}.*>;
print "braces: @b\n";
--- stdout
a.c,b.c
[c.h]
[sub/d.c]
none: 0
in sub: sub/d.c
braces: b.c c.h

=== names with spaces and shell characters come back as they are and run nothing
# A shell between the interpreter and the helper would run the command substitutions and
# the ; and | pieces, creating the files they name, and would split the spaced name.
--- script
for $n ('x y.c', ';touch semi;.c', '$(touch subst).c', '`touch tick`.c', 'a|touch bar|.c',
        "it's.c", 'q"uote.c', 'a > b.c') {
    open(F, ">$n") || die "$n: $!";
    close(F);
}
@all = <*.c>;
for (@all) { print "[$_]\n"; }
for $made ("semi", "subst", "tick", "bar", "b.c") { print "$made was created\n" if -e $made; }
--- stdout
[$(touch subst).c]
[;touch semi;.c]
[`touch tick`.c]
[a > b.c]
[a|touch bar|.c]
[it's.c]
[q"uote.c]
[x y.c]

=== a pattern holding shell commands only names files
# Each word is a pattern of its own; none of them is a command.
--- file a.c
--- script
$p = '*.c ;touch hacked $(touch hacked2) `touch hacked3` |touch hacked4 >hacked5 &&x';
@g = <${p}>;
print "@g\n";
for $made ("hacked", "hacked2", "hacked3", "hacked4", "hacked5") {
    print "$made was created\n" if -e $made;
}
--- stdout
a.c

=== a glob in a directory the script prepared
--- script
mkdir("d", 0755) || die "mkdir: $!";
for $n ("one.txt", "two.txt", "three.log") {
    open(F, ">d/$n") || die;
    close(F);
}
@t = <d/*.txt>;
print "@t\n";
unlink(<d/*>);
@rest = <d/*>;
print "left: ", scalar(@rest), "\n";
--- stdout
d/one.txt d/two.txt
left: 0

=== the helper beside the interpreter comes first, then the one along PATH
# A copy of the interpreter alone in its folder finds the helper along PATH; with none
# anywhere a glob gives no names. A name from the helper that holds a special character
# and names no file is dropped; one without special characters is kept as it is.
--- file bin/wickglob
#!/bin/sh
printf 'from-path\0gone*name\0also-gone\0'
--- file a.c
--- file inner.wk
@g = <*.c>;
print "names: ", join(",", @g), "\n";
--- env
WICK={wick}
--- script
chmod 0755, "bin/wickglob";
mkdir("alone", 0755);
system("cp", $ENV{WICK}, "alone/wick") == 0 || die "cp failed";
system($ENV{WICK}, "inner.wk");
$ENV{PATH} = "bin:/usr/bin:/bin";
system("alone/wick", "inner.wk");
$ENV{PATH} = "/nonexistent";
system("alone/wick", "inner.wk");
--- stdout
names: a.c
names: from-path,also-gone
names: 
