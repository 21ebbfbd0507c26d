// The reference CSL processor's bibliography of CSL-JSON items, one entry per line (text), for comparing with
// varnel-cli format --csl on the same style and items:
//   npm install --prefix tests/csl-oracle && node tests/csl-oracle/render.js STYLE.csl ITEMS.json [LOCALE]
const fs = require('fs');
const CSL = require('citeproc');
const [style, itemsFile, lang] = process.argv.slice(2);
const items = JSON.parse(fs.readFileSync(itemsFile, 'utf8'));
const byId = {};
items.forEach(i => byId[i.id] = i);
const sys = {
  retrieveLocale: l => { try { return fs.readFileSync('/usr/share/citation-style-language/locales/locales-' + l + '.xml', 'utf8'); } catch (e) { return false; } },
  retrieveItem: id => byId[id],
};
const engine = new CSL.Engine(sys, fs.readFileSync(style, 'utf8'), lang || undefined);
engine.setOutputFormat('text');
engine.updateItems(items.map(i => i.id));
const [meta, entries] = engine.makeBibliography();
entries.forEach(e => console.log(e.replace(/\s+/g, ' ').trim()));
