#!/usr/bin/env bash
# Opens workbooks and documents the program wrote in a spreadsheet/word
# processor, headless, to check that they load without repair: each file is
# converted to PDF by LibreOffice (installed from Debian's packages when
# missing) and the page count of each PDF is printed. Not part of ./test.sh
# (LibreOffice is large); run by hand on the files to check:
#   scripts/check-office.sh Extraction/*.xlsx
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
packages=(libreoffice-calc-nogui libreoffice-writer-nogui poppler-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
out=$(mktemp -d)
profile=$(mktemp -d)
trap 'rm -rf "$out" "$profile"' EXIT
status=0
for f in "$@"; do
  base=$(basename "${f%.*}")
  if ! soffice -env:UserInstallation="file://$profile" --headless --convert-to pdf --outdir "$out" "$f" >"$out/log" 2>&1 \
      || [ ! -s "$out/$base.pdf" ]; then
    echo "ÉCHEC  $f"; sed 's/^/       /' "$out/log"; status=1; continue
  fi
  pages=$(pdfinfo "$out/$base.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  echo "ok     $f ($pages pages)"
  rm -f "$out/$base.pdf"
done
exit $status
