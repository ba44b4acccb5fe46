#!/usr/bin/env bash
# Where a produced program's instructions go under DOSBox: PITTIME /P samples
# the CS:IP about 1165 times per emulated second while the program shows the
# picture, and each sample in the program's code is mapped to its routine
# through the link map (build/dos/PIXSTUB.MAP).
#
# Usage: profile.sh [-c CYCLES] [-m MACHINE] [-i] DOS_DIR APPEND_CONTAINER PICTURE
#   -i   also list the 40 most sampled code offsets (for objdump -d)
# Prints each routine's share of the samples, the largest first.
set -u
. "$(dirname "$0")/../../tests/dos/dosbox.sh"

cycles=30000 machine=svga_s3 offsets=0
while getopts "c:m:i" opt; do
    case $opt in
        c) cycles=$OPTARG ;;
        m) machine=$OPTARG ;;
        i) offsets=1 ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -ne 3 ]; then
    sed -n '2,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
fi
dos=$1 append=$2 picture=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/dosprof.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
cp "$dos/PITTIME.EXE" "$dos/STUFFKEY.EXE" "$work/c/" || exit 1
"$append" "$dos/PIXSTUB.EXE" "$work/c/SHOW.EXE" "$picture" || exit 1
dosbox_session "$machine" "$cycles" "$work/c" "$work" 600 \
    "STUFFKEY 32" "PITTIME /P SAMPLES.BIN TIME.TXT C:\\SHOW.EXE > NUL" || exit 3
[ -s "$work/c/SAMPLES.BIN" ] || { echo "no samples" >&2; exit 3; }

# The program's code segment is the one most samples fall in, apart from
# PITTIME's own and the BIOS's (C000h and up).
perl -e '
    my ($map, $samples, $offsets) = @ARGV;
    my @routines;
    open my $m, "<", $map or die "$map: $!";
    my $pending;
    while (<$m>) {
        if (/^ \.text\.(\S+)\s*$/) { $pending = $1; next }
        if (/^ \.text\.(\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)/) { push @routines, [hex $2, hex $3, $1] }
        elsif (defined $pending && /^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)/) { push @routines, [hex $1, hex $2, $pending] }
        undef $pending;
    }
    open my $s, "<:raw", $samples or die "$samples: $!";
    local $/;
    my ($own, @words) = unpack "v*", <$s>;
    my (%by_segment, @ips);
    for (my $i = 0; $i + 1 < @words; $i += 2) {
        $by_segment{$words[$i + 1]}++;
        push @ips, [$words[$i], $words[$i + 1]];
    }
    my ($program) = sort { $by_segment{$b} <=> $by_segment{$a} }
                    grep { $_ != $own && $_ < 0xC000 } keys %by_segment;
    my (%share, %offset);
    for (@ips) {
        my ($ip, $cs) = @$_;
        my $name = "(outside the program: DOS, BIOS)";
        if ($cs == $program) {
            $name = "(unmapped)";
            $offset{$ip}++;
            for (@routines) { if ($ip >= $_->[0] && $ip < $_->[0] + $_->[1]) { $name = $_->[2]; last } }
        }
        $share{$name}++;
    }
    my $total = @ips;
    printf "%d samples, program code segment %04X\n", $total, $program;
    my $names = join "\n", keys %share;
    my @plain = split /\n/, `echo "$names" | c++filt`;
    my %pretty; @pretty{keys %share} = @plain;
    for (sort { $share{$b} <=> $share{$a} } keys %share) {
        printf "%6.2f%% %6d  %s\n", 100 * $share{$_} / $total, $share{$_}, $pretty{$_};
    }
    if ($offsets) {
        print "\nmost sampled offsets:\n";
        my @top = (sort { $offset{$b} <=> $offset{$a} } keys %offset)[0 .. 39];
        printf "%04x %6d\n", $_, $offset{$_} for grep { defined } @top;
    }
' "$dos/PIXSTUB.MAP" "$work/c/SAMPLES.BIN" "$offsets"
