// The style of the page's tools (find field, selection panel, download
// buttons), added by attach_page, in the look of the page's own panels.
export const PAGE_STYLE = `
.c4-find { position: fixed; top: calc(var(--top, 56px) + .75rem); left: 50%; transform: translateX(-50%);
  z-index: 36; width: min(22rem, 60vw); font: 14px/1.45 system-ui, sans-serif; }
.c4-find input { width: 100%; box-sizing: border-box; padding: .4rem .7rem; border: 1px solid #cbd5e1;
  border-radius: 999px; background: #fff; color: #0f172a; box-shadow: 0 2px 8px rgba(15, 23, 42, .08); }
.c4-find input:focus { outline: 2px solid #4f46e5; outline-offset: 1px; }
.c4-find-results { list-style: none; margin: .3rem 0 0; padding: .25rem; background: #fff; border: 1px solid #e2e8f0;
  border-radius: .6rem; box-shadow: 0 8px 24px rgba(15, 23, 42, .14); }
.c4-find-results[hidden] { display: none; }
.c4-find-results li { display: flex; gap: .5rem; align-items: baseline; padding: .3rem .5rem; border-radius: .4rem;
  cursor: pointer; }
.c4-find-results li[aria-selected="true"], .c4-find-results li:hover { background: #eef2ff; }
.c4-find-results code { margin-left: auto; color: #64748b; font-size: 12px; }
.c4-find .kind, .c4-selection .kind { font-size: 11px; color: #fff; background: #4f46e5; border-radius: 999px;
  padding: 0 .45rem; white-space: nowrap; }
.c4-selection { position: fixed; right: .75rem; bottom: 4.5rem; z-index: 36; width: min(300px, 80vw);
  max-height: 45vh; overflow: auto; background: #fff; border: 1px solid #e2e8f0; border-radius: .8rem;
  box-shadow: 0 8px 24px rgba(15, 23, 42, .14); font: 14px/1.45 system-ui, sans-serif; color: #0f172a;
  padding: .6rem .75rem; }
.c4-selection[hidden] { display: none; }
.c4-selection header { display: flex; gap: .5rem; align-items: baseline; }
.c4-selection header .close { margin-left: auto; border: 0; background: none; font-size: 18px; cursor: pointer;
  color: #64748b; }
.c4-selection .count { margin: .2rem 0 .4rem; color: #64748b; font-size: 12px; }
.c4-selection ul { list-style: none; margin: 0; padding: 0; }
.c4-selection li { padding: .35rem 0; border-top: 1px solid #f1f5f9; }
.c4-selection a { display: flex; gap: .45rem; align-items: baseline; color: #312e81; text-decoration: none;
  font-weight: 600; }
.c4-selection a:hover .name { text-decoration: underline; }
.c4-selection .rel { display: block; color: #475569; font-size: 12px; padding-left: .2rem; }
.board-toolbar [data-export] { font-size: 12px; }
@media (max-width: 720px) {
  .c4-find { top: .5rem; width: 70vw; }
  .c4-selection { left: .5rem; right: .5rem; width: auto; bottom: 5rem; max-height: 35vh; }
}
`;
