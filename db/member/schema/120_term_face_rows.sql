-- The terminal and face databases' rows as this database shows them to member
-- sessions, in place of links that ran a statement text there.
--
-- postgres_fdw foreign tables in the schema pomini_link, which is the owner's
-- alone; their servers log in there as the role pomini_link (user mapping of
-- the owner, set by pomini-tool db migrate with the password derived from the
-- server secret, like the host and port). Member sessions see them only
-- through the views of definitions/pomini_link_views.sql (the session's own
-- member and scope) and the owner rules that use them.
create extension if not exists postgres_fdw;
revoke execute on function postgres_fdw_get_connections(), postgres_fdw_disconnect(text),
    postgres_fdw_disconnect_all() from public;

do $$
begin
    if not exists (select from pg_foreign_server where srvname = 'link_term') then
        create server link_term foreign data wrapper postgres_fdw
            options (dbname 'pomini_term', fetch_size '500');
    end if;
    if not exists (select from pg_foreign_server where srvname = 'link_face') then
        create server link_face foreign data wrapper postgres_fdw
            options (dbname 'pomini_face', fetch_size '500');
    end if;
end
$$;
revoke all on foreign server link_term, link_face from public;

create schema if not exists pomini_link;
revoke all on schema pomini_link from public;

create foreign table pomini_link.plrfin (
    member_mid varchar(10) not null,
    plinal varchar(8) not null,
    plirfcode varchar(8) not null,
    pliscode varchar(10) not null,
    plinpic bytea,
    plintime timestamp(0) not null,
    plichk varchar(10),
    ip varchar(19),
    plbigo varchar(100),
    chk varchar(10),
    regdate timestamp default current_timestamp,
    attentions varchar(100),
    flag varchar(10)
) server link_term options (schema_name 'public', table_name 'plrfin');

create foreign table pomini_link.plrfout (
    member_mid varchar(10) not null,
    plonal varchar(8) not null,
    plorfcode varchar(8) not null,
    ploscode varchar(10) not null,
    ploutpic bytea,
    plouttime timestamp(0) not null,
    plochk varchar(10),
    ip varchar(19),
    plbigo varchar(100),
    chk varchar(10),
    regdate timestamp default current_timestamp,
    attentions varchar(100),
    flag varchar(10)
) server link_term options (schema_name 'public', table_name 'plrfout');

-- chgid is the terminal database's identity: left out, it numbers the row there.
create foreign table pomini_link.plrfchange (
    chgtime timestamp default current_timestamp,
    chguser varchar(10),
    chgbefore varchar(1),
    member_mid varchar(10) not null,
    plnal varchar(8),
    plrfcode varchar(8),
    plscode varchar(10),
    plpic bytea,
    pltime timestamp(0),
    plchk varchar(10),
    ip varchar(19),
    plbigo varchar(100),
    chk varchar(10),
    regdate timestamp,
    attentions varchar(100),
    flag varchar(10)
) server link_term options (schema_name 'public', table_name 'plrfchange');

create foreign table pomini_link.plfacesite (
    member_mid varchar(10) not null,
    pliscode varchar(10) not null,
    dbaddress varchar(60),
    regdate timestamp default current_timestamp
) server link_term options (schema_name 'public', table_name 'plfacesite');

create foreign table pomini_link.plfaceauth (
    member_mid varchar(10) not null,
    pliscode varchar(10) not null,
    juno varchar(13) not null,
    rfcode varchar(8),
    lname varchar(20)
) server link_term options (schema_name 'public', table_name 'plfaceauth');

-- lfid is the face database's identity, as chgid above.
create foreign table pomini_link.minigface (
    member_mid varchar(10) not null,
    lfjuno varchar(14) not null,
    lfscode varchar(10) not null,
    lffcode varchar(8),
    lfnal varchar(8),
    lfpic bytea,
    lfgubun varchar(1),
    lfwtime timestamp(0),
    lfregdate timestamp default current_timestamp,
    lfflag varchar(1),
    lfuniqid varchar(32),
    lfdumy varchar(50),
    lfdumy1 varchar(50),
    lfdumy2 varchar(50),
    lfdumy3 varchar(50),
    lfdumy4 varchar(50),
    lfdumy5 varchar(50)
) server link_face options (schema_name 'public', table_name 'minigface');

-- The rules of this step are kept up to date in definitions/:
--   pomini_link_views.sql (the views below), pomini_term_site_reads.sql,
--   pomini_term_mark_taken.sql, pomini_term_worker_reads.sql
