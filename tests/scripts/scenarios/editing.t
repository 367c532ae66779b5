# Command-line editing jobs: -p/-n loops with -i backups, -l, -0 separators, -s
# variables, paragraph and whole-file records, and ?pat? reset for every file.
# Catches switch combinations that each work alone but not together.

=== in-place edit with backup over several files
--- args
-pi.bak -e "s/^/$.:/; s/o/0/g;" -e "print STDOUT \"done $ARGV\n\" if eof;" a.txt missing.txt b.txt
--- file a.txt
one
two
--- file b.txt
foo bar
--- stdout
done a.txt
done b.txt
--- stderr
Can't open missing.txt: No such file or directory
--- after a.txt
1:0ne
2:tw0
--- after a.txt.bak
one
two
--- after b.txt
3:f00 bar
--- after b.txt.bak
foo bar

=== line numbers restart after an explicit close of ARGV
--- args
-ne "print \"$ARGV $.: $_\"; close(ARGV) if eof;" a.txt b.txt
--- file a.txt
x
y
--- file b.txt
z
--- stdout
a.txt 1: x
a.txt 2: y
b.txt 1: z

=== -l with -p chops and adds the newline back
--- args
-lpe "s/(\w+)/<$1>/; $_ .= length($_);"
--- stdin
ab cd
xyz
--- stdout
<ab> cd7
<xyz>5

=== -l with an octal output separator
--- args
-l072 -ne print
--- stdin
a
b
--- stdout nonl
a:b:

=== -0 with an octal record separator
--- args
-0072 -ne "chop; print \"[$_]\n\";"
--- stdin nonl
a:b:c
--- stdout
[a]
[b]
[]

=== -00 paragraph records and -0777 whole-file records
--- args
-00 -ne "print $., \": \", length($_), \"\n\";"
--- stdin


first para line1
line2



second

third a
third b
third c
--- stdout
1: 24
2: 8
3: 24

=== whole-file record with -0777
--- args
-0777 -ne "print length($_), \" $.\n\";"
--- stdin
ab
cd
--- stdout
6 1

=== paragraph mode set from the script
--- script
$/ = "";
while (<STDIN>) {
    @lines = split(/\n/);
    print "para $.: ", scalar(@lines), " lines, first=$lines[0]\n";
}
$/ = "\n";
--- stdin

first para line1
line2


second

third a
third b
--- stdout
para 1: 2 lines, first=first para line1
para 2: 1 lines, first=second
para 3: 2 lines, first=third a

=== two-character record separator
--- script
$/ = "--";
while (<STDIN>) { s/--$//; print "<$_>"; }
print "\n";
--- stdin nonl
a-b--c---d
--- stdout
<a-b><c><-d>

=== -s turns leading arguments into variables
--- args
-s {script} -xyz=abc -q -- file
--- script
print "$xyz $q @ARGV\n";
--- stdout
abc 1 file

=== first section of every file with ?pat? and reset
--- args
{script} a.txt b.txt
--- script
while (<>) {
    if (?^=+ (\w+)?) { print "$ARGV first section: $1\n"; }
    reset if eof;
}
--- file a.txt
x
== one
== two
--- file b.txt
== three
y
== four
--- stdout
a.txt first section: one
b.txt first section: three

=== NUL-separated records with -0 and -l
# The records are written by the script and read by a second run through a pipe, so
# that this file holds no NUL bytes; the NULs are shown as @.
--- script
open(OUT, ">nul.txt"); print OUT "a b\0c\0"; close(OUT);
open(P, "$^X -0 -l -pe 's/^/>/;' nul.txt |") || die "no pipe";
$_ = join("", <P>);
tr/\0/@/;
print "$_\n";
--- stdout
>a b@>c@

=== -l after -00 ends records with the paragraph separator
--- args
-00 -l -ne "print \"[$_]\";"
--- stdin
p1


p2a
p2b
--- stdout
[p1
]

[p2a
p2b]

--- status
0

=== -s stops at the first argument that is not a switch
--- args
-s {script} -foo -bar=1=2 rest -baz
--- script
print "[$foo][$bar] @ARGV\n";
--- stdout
[1][1=2] rest -baz

=== -s leaves a lone dash as an argument
--- args
-s {script} - -foo
--- script
print "[$foo] @ARGV\n";
--- stdout
[] - -foo

=== -i on the #! line edits in place
--- args
{script} f.txt
--- script
#!/bin/wick -pi.orig
s/1/one/;
--- file f.txt
1
2
--- after f.txt
one
2
--- after f.txt.orig
1
2

=== in-place edit skips a directory and edits a file named twice
--- args
-pi.bak -e "s/q/Q/;" dd q.txt q.txt
--- file dd/keep
x
--- file q.txt
q
--- stderr re
Can't do inplace edit: dd is not a regular file[^\n]*
--- after q.txt
Q
--- after q.txt.bak
Q
--- after dd/keep
x
