-- A site-bound user (pomini.site set by pomini_enter_scope) sees and writes
-- only its site's rows, and reads further as the screens show them: the names
-- of every site (the worker chooser, the other sites' days) and the arrivals of
-- the user's own workers at other sites (on request in the monthly screens).
-- Writes stay own-site only. One policy per command, so that reading can be
-- wider than writing (the single pomini_site policy of earlier versions goes).
-- The policies are restrictive (they narrow the member's own policy and widen
-- nothing); the setting is read once per statement, and without a site they
-- let every row of the member through.
-- Every table with a site code or a worker key is here:
--  * a site code: the row's site is the user's;
--  * a worker key only (photos, insurance, options, files): the worker is one
--    of the user's site (its labor row);
--  * a departure (ploworkday): the worker arrived at the user's site that day,
--    or is a worker of the user's site who arrived at no other site that day
--    (the day preparation writes an arrival and its departure in one
--    statement, and the departure's check cannot see the arrival beside it);
--  * a move (labormove): from or to the user's site;
--  * the choice lists of the card and application screens (tm_labor,
--    tm_laborapp): the user's own list.
do $$
declare
    t record;
    site constant text := '(select current_setting(''pomini.site'', true))';
    person constant text := '(select current_setting(''pomini.user'', true))';
    -- %1$I the table, %2$I its company column, %3$I its worker column.
    worker_of constant text := 'exists (select from labor l where l.member_mid = %1$I.member_mid '
                               'and l.lcomcode = %1$I.%2$I and l.ljuno = %1$I.%3$I and l.lscode = @)';
    unscoped constant text := '(select coalesce(current_setting(''pomini.site'', true), '''')) = ''''';
    own text;
    readable text;
begin
    for t in
        select * from (values
            ('site', 'scode = @', 'true'),
            ('plsitetime', 'scode = @', null),
            ('plsitetime2', 'scode = @', null),
            ('plsitetime3', 'scode = @', null),
            ('pltimetitle', 'scode = @', null),
            ('subconst', 'site_scode = @', null),
            ('labor', 'lscode = @', null),
            ('pliworkday', 'pliwdscode = @',
             'exists (select from labor l where l.member_mid = pliworkday.member_mid '
             'and l.lcomcode = pliworkday.pliwdcomcode and l.ljuno = pliworkday.pliwdjuno '
             'and l.lscode = @)'),
            ('plwork', 'plwscode = @', null),
            ('pliworkmemo', 'plmscode = @', null),
            ('workday', 'wdscode = @', null),
            ('workmon', 'wmscode = @', null),
            ('wagerun', 'wrscode = @', null),
            ('history', 'hscode = @', null),
            ('labormove', 'lmpscode = @ or lmnscode = @', null),
            ('laborphoto', format(worker_of, 'laborphoto', 'lpcomcode', 'lpjuno'), null),
            ('laborisrnc', format(worker_of, 'laborisrnc', 'licomcode', 'lijuno'), null),
            ('laboroption', format(worker_of, 'laboroption', 'lcomcode', 'ljuno'), null),
            ('laboruseradd', format(worker_of, 'laboruseradd', 'lucomcode', 'lujuno'), null),
            ('ploworkday',
             'exists (select from pliworkday i where i.member_mid = ploworkday.member_mid '
             'and i.pliwdcomcode = ploworkday.plowdcomcode and i.pliwdnal = ploworkday.plowdnal '
             'and i.pliwdjuno = ploworkday.plowdjuno and i.pliwdscode = @) or ('
             || format(worker_of, 'ploworkday', 'plowdcomcode', 'plowdjuno')
             || ' and not exists (select from pliworkday i where i.member_mid = ploworkday.member_mid '
             'and i.pliwdcomcode = ploworkday.plowdcomcode and i.pliwdnal = ploworkday.plowdnal '
             'and i.pliwdjuno = ploworkday.plowdjuno and i.pliwdscode <> @))', null),
            ('tm_labor', 'tm_uid = ' || person, null),
            ('tm_laborapp', 'tm_uid = ' || person, null)) as v(tbl, cond, also_read)
        where to_regclass('public.' || tbl) is not null
    loop
        own := format('(%s or (%s))', unscoped, replace(t.cond, '@', site));
        readable := case when t.also_read is null then own
                         else format('(%s or (%s) or (%s))', unscoped, replace(t.cond, '@', site),
                                     replace(t.also_read, '@', site)) end;
        execute format('drop policy if exists pomini_site on %I', t.tbl);
        execute format('drop policy if exists pomini_site_read on %I', t.tbl);
        execute format('drop policy if exists pomini_site_insert on %I', t.tbl);
        execute format('drop policy if exists pomini_site_update on %I', t.tbl);
        execute format('drop policy if exists pomini_site_delete on %I', t.tbl);
        execute format('create policy pomini_site_read on %I as restrictive for select '
                       'to pomini_members using %s', t.tbl, readable);
        execute format('create policy pomini_site_insert on %I as restrictive for insert '
                       'to pomini_members with check %s', t.tbl, own);
        execute format('create policy pomini_site_update on %I as restrictive for update '
                       'to pomini_members using %s with check %s', t.tbl, own, own);
        execute format('create policy pomini_site_delete on %I as restrictive for delete '
                       'to pomini_members using %s', t.tbl, own);
    end loop;
end
$$;
