// The SCORM 1.2 package's folder, to zip for a school's learning platform:
// the page as it is, as the launch page, and imsmanifest.xml, which names
// the package after the page's title and lists every file of the folder.
// No service worker: the platform serves the files, under its own
// addresses, and a worker registered there would be wrong. The folder is
// made afresh each time.
//
//   node make_scorm.js <verbos.html> <name> <version> <folder>
'use strict';
const fs = require('fs');
const path = require('path');

const [pagePath, name, version, folder] = process.argv.slice(2);
const LAUNCH = path.basename(pagePath);
const MANIFEST = 'imsmanifest.xml';

const xml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

const page = fs.readFileSync(pagePath, 'utf8');
const title = /<title>([^<]+)<\/title>/.exec(page);
if (!title) throw new Error(`${pagePath} has no <title>`);
// Identifiers are XML IDs: a letter first, then letters, digits, - . _
const id = `${name}-${version}`.replace(/[^A-Za-z0-9._-]/g, '_');
if (!/^[A-Za-z]/.test(id)) throw new Error(`${id} cannot be an XML ID`);

fs.rmSync(folder, { recursive: true, force: true });
fs.mkdirSync(folder, { recursive: true });
fs.writeFileSync(path.join(folder, LAUNCH), page);

const files = fs.readdirSync(folder).filter((f) => f !== MANIFEST).sort();
const manifest = `<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="${id}" version="${xml(version)}"
    xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
    xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
  </metadata>
  <organizations default="org-${id}">
    <organization identifier="org-${id}">
      <title>${xml(title[1])}</title>
      <item identifier="item-${id}" identifierref="res-${id}">
        <title>${xml(title[1])}</title>
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="res-${id}" type="webcontent" adlcp:scormtype="sco" href="${xml(LAUNCH)}">
${files.map((f) => `      <file href="${xml(f)}"/>`).join('\n')}
    </resource>
  </resources>
</manifest>
`;
fs.writeFileSync(path.join(folder, MANIFEST), manifest);
