-- The member sessions' views of the terminal and face databases' rows (the
-- foreign tables of member/schema/120_term_face_rows.sql): the session's own
-- member, and for a site-bound user (pomini.site) the site of the read's
-- terminal or of the reference photo, up to its first "_". Security barriers:
-- a condition of the caller's runs on no row the view leaves out. Every row
-- written through them is checked against the same (44000 otherwise).
-- The conditions are written so that the terminal database evaluates them
-- with the caller's own (the member and the scope are values
-- of the statement, the comparisons are shippable): a site-bound user's
-- query never brings another site's rows here.
do $$
declare
    v record;
    me constant text := 'member_mid = (select pomini_mid())';
    unscoped constant text := '(select coalesce(current_setting(''pomini.site'', true), '''') = '''')';
    site constant text := '(select current_setting(''pomini.site'', true))';
begin
    for v in
        select * from (values
            ('term_plrfin', 'plrfin', 'pliscode'),
            ('term_plrfout', 'plrfout', 'ploscode'),
            ('term_plrfchange', 'plrfchange', 'plscode'),
            ('term_plfacesite', 'plfacesite', 'pliscode'),
            ('term_plfaceauth', 'plfaceauth', 'pliscode'),
            ('face_minigface', 'minigface', 'lfscode')) as x(name, tbl, scode)
    loop
        execute format('create or replace view %I with (security_barrier) as '
                       'select * from pomini_link.%I '
                       'where %s and (%s or split_part(%I, ''_'', 1) = %s) '
                       'with cascaded check option',
                       v.name, v.tbl, me, unscoped, v.scode, site);
        execute format('revoke all on %I from public', v.name);
        execute format('grant select, insert, update, delete on %I to pomini_members', v.name);
    end loop;
end
$$;

