// The reference CSL processor's bibliographies of CSL-JSON items in several styles, for comparing with Varnel's:
//   tests/csl-oracle/fetch && node tests/csl-oracle/render.js ITEMS.json STYLE.csl... > entries.json
// prints {"STYLE.csl": ["entry", ...], ...}: each style's entries as text, in its order, whitespace normalised;
// a style the processor fails on gives {"error": "..."} instead.
const fs = require('fs');
const path = require('path');
const CSL = require(path.join(__dirname, 'node_modules', 'citeproc'));
const [itemsFile, ...styles] = process.argv.slice(2);
const items = JSON.parse(fs.readFileSync(itemsFile, 'utf8'));
const byId = {};
items.forEach(i => byId[i.id] = i);
const sys = {
  retrieveLocale: l => { try { return fs.readFileSync('/usr/share/citation-style-language/locales/locales-' + l + '.xml', 'utf8'); } catch (e) { return false; } },
  retrieveItem: id => byId[id],
};
const out = {};
for (const style of styles) {
  try {
    const engine = new CSL.Engine(sys, fs.readFileSync(style, 'utf8'));
    engine.setOutputFormat('text');
    engine.updateItems(items.map(i => i.id));
    const result = engine.makeBibliography();
    out[style] = result ? result[1].map(e => e.replace(/\s+/g, ' ').trim()) : [];
  } catch (e) {
    out[style] = {error: String(e)};
  }
}
process.stdout.write(JSON.stringify(out));
