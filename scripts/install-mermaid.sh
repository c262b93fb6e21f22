#!/usr/bin/env bash
# Installs the Mermaid 11 package that `serve` and the demo host for the pages,
# so diagrams draw without internet. It goes into vendor/mermaid (ignored by
# git), in the version the browser tests pin, and only when that version is
# not there yet. Without npm or a registry the pages fall back to the public
# CDN, which `serve` warns about, so a failed install is not fatal here.
set -euo pipefail
cd "$(dirname "$0")/.."
target=vendor/mermaid
if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
  echo "warning: no node/npm, so no local Mermaid copy; pages will load Mermaid from its CDN" >&2
  exit 0
fi
version=$(node -p 'require("./tests/browser/package.json").dependencies.mermaid')
installed=$(node -p "try { require('./$target/node_modules/mermaid/package.json').version } catch (e) { '' }")
[ "$installed" = "$version" ] && exit 0
echo "installing mermaid@$version into $target"
mkdir -p "$target"
if ! npm install --prefix "$target" --no-save --no-package-lock --no-audit --no-fund "mermaid@$version" >/dev/null; then
  echo "warning: npm could not install mermaid@$version; pages will load Mermaid from its CDN" >&2
fi
