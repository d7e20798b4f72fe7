#!/bin/sh
# Quorvel erişim ajanı (macOS): bu paket macOS için derlenmiş bir ajan içermez.
here=$(cd "$(dirname "$0")" && pwd)
echo "Quorvel erişim ajanı: macOS için yerel derleme ayrıca gereklidir."
echo "Ajanı bu Mac'te derleyip şu ayar dosyasıyla kurun: $here/agent_preset.json"
exit 1
